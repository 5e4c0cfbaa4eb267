// Checks on the page's screenshots: a picture is there, the board shows its gems, a part of
// the screen changed between two steps.
import { readPng } from './png.mjs';
import { phone } from './browsers.mjs';

// A screenshot with the game's logical screen placed on it: the probe `s`, the page point
// of the logical origin and the page pixels per logical pixel.
function image(view) {
  if (!view.png) {
    view.png = readPng(view.path);
    if (view.png.width !== phone.width * phone.deviceScaleFactor)
      throw new Error(`${view.path}: ${view.png.width} pixels wide, expected ` +
        `${phone.width * phone.deviceScaleFactor} (the phone screen at its pixel ratio)`);
    view.dpr = view.png.width / phone.width;
  }
  return view.png;
}

/** The image pixel of a logical screen point. */
function pixelOf(view, [x, y]) {
  image(view);
  return [(view.origin[0] + x * view.scale) * view.dpr, (view.origin[1] + y * view.scale) * view.dpr];
}

/** The mean colour of a square of `r` image pixels around a logical screen point. */
function meanAround(view, point, r) {
  const png = image(view);
  const [cx, cy] = pixelOf(view, point);
  const sum = [0, 0, 0];
  let n = 0;
  for (let y = cy - r; y <= cy + r; ++y) {
    for (let x = cx - r; x <= cx + r; ++x) {
      const c = png.rgb(x, y);
      for (let i = 0; i < 3; ++i) sum[i] += c[i];
      ++n;
    }
  }
  return sum.map((v) => v / n);
}

const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

/** Many colours and a real range of brightness across the whole screen. */
export function checkNotBlank(view) {
  const png = image(view);
  const colours = new Set();
  let dark = 255, light = 0;
  for (let y = 0; y < png.height; y += 8) {
    for (let x = 0; x < png.width; x += 8) {
      const [r, g, b] = png.rgb(x, y);
      colours.add(((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
      const l = 0.3 * r + 0.59 * g + 0.11 * b;
      dark = Math.min(dark, l);
      light = Math.max(light, l);
    }
  }
  if (colours.size < 40 || light - dark < 120)
    throw new Error(`${view.path} looks blank: ${colours.size} colours, brightness ${dark.toFixed(0)}` +
      ` to ${light.toFixed(0)}`);
}

/**
 * The board as the game holds it: at the centre of each cell with an ordinary gem, that
 * gem's colour; the kinds clearly apart, and nearly every cell close to its kind.
 */
export function checkBoardShown(view, ordinary) {
  const byKind = new Map();
  for (const column of view.s.board.cells) {
    for (const [name, x, y] of column) {
      if (!ordinary.includes(name)) continue;
      if (!byKind.has(name)) byKind.set(name, []);
      byKind.get(name).push(meanAround(view, [x, y], 3));
    }
  }
  const median = (list) => [0, 1, 2].map((i) => list.map((c) => c[i]).sort((a, b) => a - b)[list.length >> 1]);
  const kinds = [...byKind.entries()].map(([name, list]) => ({ name, list, centre: median(list) }));
  if (kinds.length < 4) throw new Error(`${view.path}: only ${kinds.length} kinds of gem on the board`);
  for (let i = 0; i < kinds.length; ++i) {
    for (let j = i + 1; j < kinds.length; ++j) {
      const d = distance(kinds[i].centre, kinds[j].centre);
      if (d < 40)
        throw new Error(`${view.path}: ${kinds[i].name} and ${kinds[j].name} look alike on the board ` +
          `(${kinds[i].centre.map(Math.round)} and ${kinds[j].centre.map(Math.round)})`);
    }
  }
  let cells = 0, near = 0;
  for (const k of kinds) {
    for (const c of k.list) {
      ++cells;
      if (distance(c, k.centre) < 60) ++near;
    }
  }
  if (near < 0.8 * cells)
    throw new Error(`${view.path}: only ${near} of ${cells} gems show their kind's colour`);
}

/** The square around a logical point looks different in `after` than in `before`. */
export function checkRegionChanged(before, after, point, s, what) {
  const r = 10;
  const png = image(after);
  image(before);
  const [cx, cy] = pixelOf(after, point);
  let diff = 0, n = 0;
  for (let y = cy - r * after.dpr; y <= cy + r * after.dpr; y += 2) {
    for (let x = cx - 3 * r * after.dpr; x <= cx + 3 * r * after.dpr; x += 2) {
      diff += distance(png.rgb(x, y), before.png.rgb(x, y));
      ++n;
    }
  }
  if (diff / n < 12)
    throw new Error(`${after.path}: ${what} at ${point.map(Math.round)} in ${s.scene} looks as it did in ` +
      `${before.path} (mean difference ${(diff / n).toFixed(1)})`);
}
