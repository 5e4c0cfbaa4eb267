// The two headless browsers of the page's tests behind one small interface: a phone-sized
// touch page that can be opened, tapped, asked, photographed and reloaded.
import { existsSync } from 'node:fs';

/** The phone the tests play on: 360 by 640 CSS pixels, two device pixels each, touch. */
export const phone = { width: 360, height: 640, deviceScaleFactor: 2 };

export const executables = {
  chromium: '/usr/bin/chromium',
  firefox: '/usr/bin/firefox-esr',
};

/** Opens `name` ('chromium' or 'firefox') on the phone (or another pixel ratio);
 *  resolves to { page, version, close }. */
export async function open(name, deviceScaleFactor = phone.deviceScaleFactor) {
  const exe = executables[name];
  if (!exe) throw new Error(`unknown browser "${name}" (chromium or firefox)`);
  if (!existsSync(exe)) throw new Error(`${exe} is missing: bash tools/install-deps.sh web`);
  return name === 'chromium' ? openChromium(exe, deviceScaleFactor) : openFirefox(exe, deviceScaleFactor);
}

// Chromium through playwright-core: a mobile context, touch taps as real touch events.
async function openChromium(exe, deviceScaleFactor) {
  const { chromium } = await import('playwright-core');
  const browser = await chromium.launch({ executablePath: exe, headless: true, args: ['--no-sandbox'] });
  const context = await browser.newContext({
    viewport: { width: phone.width, height: phone.height },
    deviceScaleFactor,
    isMobile: true,
    hasTouch: true,
  });
  const p = await context.newPage();
  const messages = [];
  p.on('console', (m) => messages.push(m.text()));
  p.on('pageerror', (e) => messages.push('page error: ' + e.message));
  return {
    page: {
      goto: (url) => p.goto(url),
      reload: () => p.reload(),
      tap: (x, y) => p.touchscreen.tap(x, y),
      evaluate: (fn, arg) => p.evaluate(fn, arg),
      screenshot: (path) => p.screenshot({ path }),
      beforeEachLoad: (fn) => p.addInitScript(fn),
      messages,
    },
    version: browser.version(),
    close: () => browser.close(),
  };
}

// Firefox through puppeteer-core over WebDriver BiDi, with touch events switched on.
async function openFirefox(exe, deviceScaleFactor) {
  const puppeteer = (await import('puppeteer-core')).default;
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: exe,
    headless: true,
    extraPrefsFirefox: { 'dom.w3c_touch_events.enabled': 1 },
  });
  const p = await browser.newPage();
  await p.setViewport({
    width: phone.width,
    height: phone.height,
    deviceScaleFactor,
    isMobile: true,
    hasTouch: true,
  });
  const messages = [];
  p.on('console', (m) => messages.push(m.text()));
  p.on('pageerror', (e) => messages.push('page error: ' + e.message));
  return {
    page: {
      goto: (url) => p.goto(url),
      reload: () => p.reload(),
      tap: (x, y) => p.touchscreen.tap(x, y),
      evaluate: (fn, arg) => p.evaluate(fn, arg),
      screenshot: (path) => p.screenshot({ path }),
      beforeEachLoad: (fn) => p.evaluateOnNewDocument(fn),
      messages,
    },
    version: await browser.version(),
    close: () => browser.close(),
  };
}
