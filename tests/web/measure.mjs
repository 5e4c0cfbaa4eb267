// Measures the page in headless Chromium on the phone screen of the tests: the time from
// navigation to the first drawn frame (fresh loads, caches off), and the display frames
// and game steps a second on the menu and in a running game.
//
//   node tests/web/measure.mjs DIST [DEVICE-PIXELS-PER-CSS-PIXEL]     (2 by default)
import { open } from './browsers.mjs';
import { serve } from '../../tools/web/serve.mjs';

const dist = process.argv[2];
const ratio = Number(process.argv[3] || 2);
if (!dist) {
  console.error('usage: node tests/web/measure.mjs DIST');
  process.exit(2);
}
const server = await serve(dist, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const { page, version, close } = await open('chromium', ratio);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(test, what, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    const got = await page.evaluate(test);
    if (got) return got;
    if (Date.now() > end) throw new Error(`waited for ${what}`);
    await sleep(20);
  }
}

/** Display frames and game steps a second over `seconds`. */
async function rates(seconds) {
  return page.evaluate(async (s) => {
    let frames = 0;
    let counting = true;
    const tick = () => {
      ++frames;
      if (counting) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    const steps0 = Module._gemtap_steps(), t0 = performance.now();
    await new Promise((r) => setTimeout(r, s * 1000));
    counting = false;
    const t = (performance.now() - t0) / 1000;
    return { frames: frames / t, steps: (Module._gemtap_steps() - steps0) / t };
  }, seconds);
}

try {
  const firsts = [];
  for (let i = 0; i < 3; ++i) {
    await page.goto(base + '?verbose&seed=' + (7 + i));
    firsts.push(await until(() => window.gemtapFirstFrameAt, 'the first frame'));
  }
  const menu = await rates(5);
  // Into a game: the play button, the tutorial, the countdown.
  const where = await page.evaluate(() => {
    const s = Module.gemtapProbe('PlayButton');
    const r = Module.canvas.getBoundingClientRect();
    const k = Math.min(r.width / s.screen[0], r.height / s.screen[1]);
    const at = (p) => [r.left + (r.width - s.screen[0] * k) / 2 + p[0] * k,
      r.top + (r.height - s.screen[1] * k) / 2 + p[1] * k];
    return { play: at(s.objects.PlayButton.screen), middle: at([s.screen[0] / 2, s.screen[1] * 0.75]) };
  });
  await page.tap(...where.play);
  await until(() => Module.gemtapProbe('').scene === 'Game', 'the game');
  await sleep(500);
  await page.tap(...where.middle);
  await until(() => { const b = Module.gemtapProbe('').board; return b && !b.countingDown && !b.paused; },
    'the countdown');
  const game = await rates(5);
  const renderer = page.messages.find((m) => m.startsWith('window:')) || '';
  firsts.sort((a, b) => a - b);
  console.log(`browser            Chromium ${version}, headless, 360x640 at ${ratio} device pixels per CSS pixel`);
  console.log(`renderer           ${renderer.replace(/^window: /, '')}`);
  console.log(`first frame        ${firsts.map((t) => t.toFixed(0) + ' ms').join(', ')} after navigation (median ${firsts[1].toFixed(0)} ms)`);
  console.log(`main menu          ${menu.frames.toFixed(1)} display frames/s, ${menu.steps.toFixed(1)} game steps/s`);
  console.log(`running game       ${game.frames.toFixed(1)} display frames/s, ${game.steps.toFixed(1)} game steps/s`);
} finally {
  await close();
  server.close();
}
