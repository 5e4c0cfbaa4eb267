// Plays the browser build by touch in a headless browser on a 360x640 phone screen: the
// menu with its records, play, a swap that scores, the pause menu, a hidden tab, the end of
// the game, and a reload that shows the first visit's best score. Each step leaves a
// screenshot in OUT/BROWSER/ that is checked for content.
//
//   node tests/web/run.mjs DIST OUT chromium|firefox
import { mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { open } from './browsers.mjs';
import { checkBoardShown, checkNotBlank, checkRegionChanged } from './shots.mjs';
import { serve } from '../../tools/web/serve.mjs';

const [dist, outRoot, browserName] = process.argv.slice(2);
if (!dist || !outRoot || !browserName) {
  console.error('usage: node tests/web/run.mjs DIST OUT chromium|firefox');
  process.exit(2);
}
const out = join(outRoot, browserName);
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });

// The ordinary gems; the others are special and fire when tapped.
const ordinary = ['GemRed', 'GemOrange', 'GemYellow', 'GemGreen', 'GemBlue', 'GemPurple'].map(
  (n) => n + '(Clone)');
// A shorter game than the designer's (about 17 s of play instead of 60), the same rules.
const query = '?seed=7&set=' + encodeURIComponent('Main._timerCoef=1');
const objectsOfMenu = 'PlayButton,BestScoreValue,BestLevelValue';
const objectsOfGame = 'PauseButton,PlayButton,MenuButton,Tutorial';

const log = (text) => console.log(`[${browserName}] ${text}`);

const server = await serve(dist, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const { page, version, close } = await open(browserName);
log(`${version}, page at ${base}`);

let failed = false;
try {
  await play();
  log('PASS');
} catch (e) {
  failed = true;
  console.error(`[${browserName}] FAIL: ${e.message}`);
  const tail = page.messages.slice(-25);
  if (tail.length) console.error(`[${browserName}] the page's last messages:\n  ` + tail.join('\n  '));
} finally {
  await close();
  server.close();
}
process.exit(failed ? 1 : 0);

// ---- the visit ----------------------------------------------------------------------------

async function play() {
  // First visit, empty storage: the menu shows the records stored so far, none.
  await page.goto(base + query);
  const firstFrame = await waitFirstFrame();
  log(`first frame ${firstFrame.toFixed(0)} ms after navigation`);
  let s = await waitFor('the main menu', (s) => s.scene === 'MainMenu' && s, objectsOfMenu);
  expectRecordsShown(s);
  const menuShot = await shot('01-menu', s);
  await doubleTapStaysPut(s);

  const audioBefore = await audioState();
  await tapObject(s, 'PlayButton');
  s = await waitFor('the game scene after the tap on play', (s) => s.scene === 'Game' && s.board && s,
    objectsOfGame);

  // The first game of a player shows the tutorial until a tap.
  if (!s.prefs.Tutorial) {
    await shot('02-tutorial', s);
    await tapScreen(s, [s.screen[0] / 2, s.screen[1] * 0.75]);
  }
  s = await waitFor('the countdown to end', (s) => !s.board.countingDown && !s.board.paused &&
    !s.board.moving && s, objectsOfGame, 15000);
  // Sound can be checked only where the browser has a sound device to play on.
  const sound = await soundDeviceWorks();
  const audioAfter = await audioState();
  if (sound && audioAfter !== 'running')
    throw new Error(`the sound did not start with the first touches (audio ${audioBefore} before, ${audioAfter} after)`);
  log(sound ? `sound: ${audioBefore} before the first touch, ${audioAfter} after`
    : `sound not checked: no audio context of this browser runs here, even after a touch (the game's is ${audioAfter})`);

  // A swap that makes a run: the score rises.
  const swap = findSwap(s.board.cells);
  if (!swap) throw new Error('the board offers no swap of two ordinary gems that makes a run');
  const before = s.board.score;
  await tapCell(s, swap[0]);
  await waitSteps(3);
  await tapCell(s, swap[1]);
  s = await waitFor(`the score to rise after swapping cells ${swap[0]} and ${swap[1]}`,
    (s) => s.board.score > before && !s.board.moving && s, objectsOfGame, 10000);
  log(`swap ${JSON.stringify(swap)}: score ${before} -> ${s.board.score}`);
  // The first points of a first game are a best score: its announcement (and the countdown's
  // fading "Go!") cross the board for a while. Read the board by colour once they are gone.
  await waitSteps(180);
  s = await waitFor('the board at rest after the announcements', (s) => !s.board.moving && s,
    objectsOfGame);
  const swapShot = await shot('03-swap', s, { board: true });

  // The pause menu opens and closes by touch.
  await tapObject(s, 'PauseButton');
  s = await waitFor('the pause menu to open', (s) => s.board.paused && s.timeScale === 0 && s,
    objectsOfGame);
  const pausedShot = await shot('04-paused', s);
  checkRegionChanged(swapShot, pausedShot, s.objects.PlayButton.screen, s, 'the pause menu\'s play button');
  await tapObject(s, 'PlayButton');
  s = await waitFor('the pause menu to close', (s) => !s.board.paused && s.timeScale === 1 &&
    !s.board.moving && s, objectsOfGame);
  await waitSteps(30);  // the menu slides away
  s = await probe(objectsOfGame);
  await shot('05-resumed', s, { board: true });

  // A hidden tab pauses the game as the pause button would and stops the sound.
  await setHidden(true);
  s = await probe(objectsOfGame);
  if (!s.board.paused) throw new Error('hiding the tab did not pause the game');
  const hiddenAudio = sound ? await waitAudio('suspended') : 'not checked';
  await setHidden(false);
  const shownAudio = sound ? await waitAudio('running') : 'not checked';
  s = await waitFor('the pause menu after the tab came back', (s) => s.board.paused &&
    s.timeScale === 0 && s, objectsOfGame);
  log(`hidden tab: game paused, sound ${hiddenAudio}; back: menu open, sound ${shownAudio}`);
  await shot('06-back-from-hidden', s);
  await tapObject(s, 'PlayButton');
  await waitFor('the game to go on', (s) => !s.board.paused && s, objectsOfGame);

  // Time-up: the score board, and the records stored in the browser.
  s = await waitFor('the time to run out', (s) => s.board.ended && s, objectsOfGame, 90000);
  const score = s.board.score;
  await waitFor('the records to be stored', (s) => s.prefs.HighScore === score && s, '', 10000);
  await waitFor('the browser storage to finish', async () =>
    !(await page.evaluate(() => Module.gemtapStoring && Module.gemtapStoring())), '', 10000);
  await waitSteps(200);  // the score board comes in
  s = await probe(objectsOfGame);
  await shot('07-score-board', s);
  log(`time-up with score ${score}, level ${s.board.level}`);

  // A reload: the menu shows the best score of the first visit.
  await page.reload();
  const again = await waitFirstFrame();
  s = await waitFor('the main menu after the reload', (s) => s.scene === 'MainMenu' && s,
    objectsOfMenu);
  if (s.prefs.HighScore !== score)
    throw new Error(`after the reload the stored best score is ${s.prefs.HighScore}, not ${score}`);
  expectRecordsShown(s);
  const reloadShot = await shot('08-menu-after-reload', s);
  checkRegionChanged(menuShot, reloadShot, s.objects.BestScoreValue.screen, s, 'the best score');
  log(`after the reload (first frame ${again.toFixed(0)} ms): menu shows best score ` +
    `${s.objects.BestScoreValue.text}, best level ${s.objects.BestLevelValue.text}`);

  // A browser without WebAssembly or without a canvas to draw on gets a clear message.
  await page.beforeEachLoad(() => {
    const without = new URLSearchParams(location.search).get('without');
    if (without === 'wasm') delete window.WebAssembly;
    if (without === 'canvas') HTMLCanvasElement.prototype.getContext = () => null;
  });
  for (const [without, mention] of [['wasm', 'WebAssembly'], ['canvas', 'canvas']]) {
    await page.goto(base + '?without=' + without);
    const text = await page.evaluate(() => document.getElementById('message').textContent);
    if (!text.includes(mention)) throw new Error(`without ${without} the page says "${text}"`);
    await page.screenshot(join(out, `09-without-${without}.png`));
    log(`without ${without}: "${text}"`);
  }

  // Every picture, clip and font loaded: the game reports a file it cannot use in its log.
  const trouble = page.messages.filter((m) => /cannot|not found|page error|stopped|silently/i.test(m));
  if (trouble.length) throw new Error('the page reported trouble:\n  ' + trouble.join('\n  '));
}

/** A quick double tap on the menu's records (no button there) neither zooms nor scrolls
 *  nor selects anything on the page. */
async function doubleTapStaysPut(s) {
  const records = s.objects.BestLevelValue.screen;
  const [x, y] = await pagePoint(s, [records[0] + 120, records[1]]);
  await page.tap(x, y);
  await page.tap(x, y);
  await new Promise((r) => setTimeout(r, 400));
  const after = await page.evaluate(() => ({
    zoom: window.visualViewport ? window.visualViewport.scale : 1,
    scroll: [window.scrollX, window.scrollY],
    selected: String(window.getSelection()),
  }));
  if (after.zoom !== 1 || after.scroll[0] !== 0 || after.scroll[1] !== 0 || after.selected !== '')
    throw new Error(`a double tap moved the page: ${JSON.stringify(after)}`);
  const still = await probe('');
  if (still.scene !== 'MainMenu') throw new Error(`a double tap on the records opened ${still.scene}`);
}

function expectRecordsShown(s) {
  for (const [object, key] of [['BestScoreValue', 'HighScore'], ['BestLevelValue', 'HighLevel']]) {
    const o = s.objects[object];
    const stored = String(s.prefs[key] ?? 0);
    if (!o || !o.active) throw new Error(`the menu has no visible ${object}`);
    if (o.text !== stored) throw new Error(`the menu's ${object} shows "${o.text}", the store holds ${stored}`);
  }
}

/** Two neighbouring cells whose swap lines up three equal ordinary gems, or null. */
function findSwap(cells) {
  const w = cells.length, h = cells[0].length;
  const name = (g, x, y) => (x >= 0 && y >= 0 && x < w && y < h ? g[x][y] : null);
  const runAt = (g, x, y) => {
    const n = g[x][y];
    if (!ordinary.includes(n)) return false;
    for (const [dx, dy] of [[1, 0], [0, 1]]) {
      let count = 1;
      for (let k = 1; name(g, x + k * dx, y + k * dy) === n; ++k) ++count;
      for (let k = 1; name(g, x - k * dx, y - k * dy) === n; ++k) ++count;
      if (count >= 3) return true;
    }
    return false;
  };
  const names = cells.map((col) => col.map((c) => c[0]));
  for (let x = 0; x < w; ++x) {
    for (let y = 0; y < h; ++y) {
      for (const [dx, dy] of [[1, 0], [0, 1]]) {
        const a = [x, y], b = [x + dx, y + dy];
        if (b[0] >= w || b[1] >= h) continue;
        const na = names[x][y], nb = names[b[0]][b[1]];
        if (!ordinary.includes(na) || !ordinary.includes(nb) || na === nb) continue;
        const g = names.map((col) => col.slice());
        g[a[0]][a[1]] = nb;
        g[b[0]][b[1]] = na;
        if (runAt(g, ...a) || runAt(g, ...b)) return [a, b];
      }
    }
  }
  return null;
}

// ---- talking to the page --------------------------------------------------------------------

async function probe(names) {
  return page.evaluate((n) => (window.Module && Module.gemtapProbe ? Module.gemtapProbe(n) : null),
    names);
}

/** Polls `test(probe)` until it gives a truthy value, which it returns. */
async function waitFor(what, test, names = '', timeout = 20000) {
  const end = Date.now() + timeout;
  let last = null;
  for (;;) {
    last = await probe(names);
    const got = last && (await test(last));
    if (got) return got;
    if (Date.now() > end) {
      const seen = last && { scene: last.scene, timeScale: last.timeScale, prefs: last.prefs,
        board: last.board && { ...last.board, cells: undefined } };
      throw new Error(`waited ${timeout / 1000} s for ${what}; the game stands at ${JSON.stringify(seen)}`);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function waitFirstFrame() {
  const end = Date.now() + 30000;
  for (;;) {
    const at = await page.evaluate(() => window.gemtapFirstFrameAt);
    if (at) return at;
    if (Date.now() > end) throw new Error('the page drew no frame within 30 s');
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function waitSteps(n) {
  const steps = () => page.evaluate(() => Module._gemtap_steps());
  const until = (await steps()) + n;
  const end = Date.now() + 20000;
  while ((await steps()) < until) {
    if (Date.now() > end) throw new Error(`the game took fewer than ${n} steps in 20 s`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

/** The state of the page's sound ('none' before SDL opened it). */
function audioState() {
  return page.evaluate(() => {
    const a = Module.SDL2 && Module.SDL2.audioContext;
    return a ? a.state : 'none';
  });
}

/** Whether a fresh audio context of this page runs once resumed after the page's touches. */
function soundDeviceWorks() {
  return page.evaluate(async () => {
    const a = new AudioContext();
    await Promise.race([a.resume(), new Promise((r) => setTimeout(r, 1000))]);
    const works = a.state === 'running';
    await a.close();
    return works;
  });
}

async function waitAudio(state) {
  const end = Date.now() + 5000;
  for (;;) {
    const now = await audioState();
    if (now === state) return now;
    if (Date.now() > end) throw new Error(`the sound stayed ${now}, expected ${state}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** What a browser does when the tab goes to the background or comes back. */
function setHidden(hidden) {
  return page.evaluate((h) => {
    for (const [key, value] of [['visibilityState', h ? 'hidden' : 'visible'], ['hidden', h]])
      Object.defineProperty(document, key, { configurable: true, get: () => value });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

/** A logical screen point of the game to a point of the page, as the game letterboxes. */
async function pagePoint(s, [x, y]) {
  const [left, top, width, height] = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  });
  const scale = Math.min(width / s.screen[0], height / s.screen[1]);
  return [left + (width - s.screen[0] * scale) / 2 + x * scale,
    top + (height - s.screen[1] * scale) / 2 + y * scale];
}

async function tapScreen(s, point) {
  const [x, y] = await pagePoint(s, point);
  await page.tap(x, y);
}

async function tapObject(s, name) {
  const o = s.objects[name];
  if (!o || !o.active) throw new Error(`there is no ${name} to tap in ${s.scene}`);
  await tapScreen(s, o.screen);
}

async function tapCell(s, [x, y]) {
  const cell = s.board.cells[x][y];
  await tapScreen(s, [cell[1], cell[2]]);
}

async function shot(name, s, { board = false } = {}) {
  const path = join(out, name + '.png');
  await page.screenshot(path);
  const place = await pagePoint(s, [0, 0]);
  const end = await pagePoint(s, s.screen);
  const view = { path, s, origin: place, scale: (end[0] - place[0]) / s.screen[0] };
  checkNotBlank(view);
  if (board) checkBoardShown(view, ordinary);
  return view;
}
