// The fit and the view: how the page is scaled to the room the viewport
// leaves it, whole numbers or sharp bilinear between them, the view that
// this script draws for the latter, and the refits when the room changes.
// A tap's cell is found here too, as only the fit knows where cells are.

// The page's scaling, as the window's (console/pixels/page_scale.cpp,
// whose tests hold the worked cases; the browser tests compare the page's
// pixels with its pictures): whole numbers of the screen's own pixels,
// more down than across once there is room, as on the PC's 4:3 monitor;
// between whole numbers "sharp bilinear", drawn at the next whole number
// above and smoothed down to fill the room.
const kMostHorizontal = 64;
function VerticalScaleFor(horizontal) {
  return Math.floor((horizontal * 6 + 2) / 5);
}
function FitPage(areaWidth, areaHeight, pictureWidth, pictureHeight, wholeOnly) {
  const fits = (h) => pictureWidth * h <= areaWidth && pictureHeight * VerticalScaleFor(h) <= areaHeight;
  let horizontal = 1;
  while (horizontal < kMostHorizontal && fits(horizontal + 1)) {
    horizontal += 1;
  }
  const whole = {
    horizontal, vertical: VerticalScaleFor(horizontal),
    width: pictureWidth * horizontal, height: pictureHeight * VerticalScaleFor(horizontal),
  };
  whole.x = Math.trunc((areaWidth - whole.width) / 2);
  whole.y = Math.trunc((areaHeight - whole.height) / 2);
  const wholeFits = whole.x >= 0 && whole.y >= 0;
  if (wholeOnly || (wholeFits && horizontal === kMostHorizontal)) {
    return whole;
  }
  const sharp = { horizontal: wholeFits ? horizontal + 1 : 1 };
  sharp.vertical = VerticalScaleFor(sharp.horizontal);
  const drawnWidth = pictureWidth * sharp.horizontal;
  const drawnHeight = pictureHeight * sharp.vertical;
  const width = Math.max(areaWidth, 1);
  const height = Math.max(areaHeight, 1);
  if (width * drawnHeight <= height * drawnWidth) {
    sharp.width = width;
    sharp.height = Math.max(Math.floor((drawnHeight * width) / drawnWidth), 1);
  } else {
    sharp.height = height;
    sharp.width = Math.max(Math.floor((drawnWidth * height) / drawnHeight), 1);
  }
  if (wholeFits && (sharp.width <= whole.width || sharp.height <= whole.height)) {
    return whole;
  }
  sharp.x = Math.trunc((areaWidth - sharp.width) / 2);
  sharp.y = Math.trunc((areaHeight - sharp.height) / 2);
  return sharp;
}

// For each pixel of a fit along one axis, the two picture pixels it
// blends and the second's weight in 256ths (ScalePicture's taps).
function Taps(pictureSize, scale, shownSize) {
  const prescaled = pictureSize * scale;
  const taps = { first: new Int32Array(shownSize), second: new Int32Array(shownSize),
                 weight: new Int32Array(shownSize) };
  for (let index = 0; index < shownSize; ++index) {
    const point = (2 * index + 1) * prescaled - shownSize;
    if (point < 0) {
      continue;
    }
    const before = Math.floor(point / (2 * shownSize));
    const after = Math.min(before + 1, prescaled - 1);
    taps.first[index] = Math.floor(before / scale);
    taps.second[index] = Math.floor(after / scale);
    if (taps.second[index] !== taps.first[index]) {
      taps.weight[index] = Math.floor(((point % (2 * shownSize)) * 256) / (2 * shownSize));
    }
  }
  return taps;
}

// The span of fit pixels that picture pixels [first, end) reach.
function Reached(first, end, pictureSize, shownSize) {
  const from = Math.max(Math.floor((first * shownSize) / pictureSize) - 1, 0);
  const to = Math.min(Math.floor((end * shownSize + pictureSize - 1) / pictureSize) + 1, shownSize);
  return [from, to];
}

// The picture's border and cells, in its own pixels.
const kBorderPx = 8;
const kCellWidthPx = 8;
const kCellHeightPx = 16;

// The view: where the page is and how it is scaled, fitted anew whenever
// the room for it changes.
class View {
  // The picture (canvas: the program's pixels, one to one, shown as it is
  // where the page is at a whole-number scale), the view that shows it
  // scaled sharply between whole numbers, and the lines under them (bar,
  // strip), whose height the room leaves out.
  constructor(elements, wholeOnly) {
    this.elements = elements;
    this.pictureOf = () => null;
    this.fit = null;
    this.area = '';
    this.image = null;
    this.across = null;
    this.down = null;
    this.context = elements.view.getContext('2d', { alpha: false });
    this.wholeOnly = wholeOnly;
    this.drawn = false;
  }

  get sharp() {
    const canvas = this.elements.canvas;
    return this.fit !== null && !(this.fit.width === canvas.width * this.fit.horizontal &&
                                 this.fit.height === canvas.height * this.fit.vertical);
  }

  // The room is the viewport (the visual one, as a phone's keyboard or
  // bars leave it) less the lines under the page; in the screen's own
  // pixels.
  Refit(picture) {
    const { canvas, view, bar, strip } = this.elements;
    const pixelRatio = window.devicePixelRatio || 1;
    const visual = window.visualViewport;
    const useVisual = visual && Math.abs(visual.scale - 1) < 0.01;
    const widthPx = useVisual ? visual.width : document.documentElement.clientWidth;
    const heightPx = useVisual ? visual.height : window.innerHeight;
    const below = bar.offsetHeight + (strip.hidden ? 0 : strip.offsetHeight);
    const areaWidth = Math.floor(widthPx * pixelRatio);
    const areaHeight = Math.floor((heightPx - below) * pixelRatio);
    const area = `${areaWidth}x${areaHeight}@${pixelRatio}`;
    if (area === this.area) {
      return;
    }
    this.area = area;
    document.querySelector('main').classList.remove('unfitted');
    this.fit = FitPage(areaWidth, areaHeight, canvas.width, canvas.height, this.wholeOnly);
    const fit = this.fit;
    // The picture itself, scaled by the browser, where that is exact: a
    // whole number, at a size of whole CSS pixels. Else the view, drawn
    // here, with the border's colour to the next whole CSS pixel.
    const cssWidth = Math.ceil(fit.width / pixelRatio);
    const cssHeight = Math.ceil(fit.height / pixelRatio);
    this.drawn = this.sharp || cssWidth * pixelRatio !== fit.width ||
                 cssHeight * pixelRatio !== fit.height;
    const shown = this.drawn ? view : canvas;
    const hidden = this.drawn ? canvas : view;
    hidden.hidden = true;
    shown.hidden = false;
    // At whole CSS pixels, which are whole pixels of the screen, so that
    // nothing resamples the page.
    const top = Math.max(Math.floor((heightPx - below - fit.height / pixelRatio) / 2), 0);
    shown.style.width = `${cssWidth}px`;
    shown.style.height = `${cssHeight}px`;
    shown.style.left = `${Math.floor(fit.x / pixelRatio)}px`;
    shown.style.top = `${top}px`;
    bar.style.marginTop = `${top + Math.max(fit.height, 0) / pixelRatio}px`;
    if (this.drawn) {
      view.width = Math.round(cssWidth * pixelRatio);
      view.height = Math.round(cssHeight * pixelRatio);
      this.image = new ImageData(view.width, view.height);
      this.across = Taps(canvas.width, fit.horizontal, fit.width);
      this.down = Taps(canvas.height, fit.vertical, fit.height);
      if (picture) {
        this.Draw(picture, 0, 0, canvas.width, canvas.height);
      }
    } else {
      this.image = null;
    }
  }

  // Brings the view up to date with a changed rectangle of the picture.
  Draw(picture, x, y, width, height) {
    if (!this.drawn) {
      return;
    }
    const { canvas, view } = this.elements;
    const fit = this.fit;
    const [left, right] = Reached(x, x + width, canvas.width, fit.width);
    const [top, bottom] = Reached(y, y + height, canvas.height, fit.height);
    const source = picture.data;
    const target = this.image.data;
    const stride = canvas.width * 4;
    for (let row = top; row < bottom; ++row) {
      const first = this.down.first[row] * stride;
      const second = this.down.second[row] * stride;
      const down = this.down.weight[row];
      let at = (row * view.width + left) * 4;
      for (let column = left; column < right; ++column) {
        const a = this.across.first[column] * 4;
        const b = this.across.second[column] * 4;
        const across = this.across.weight[column];
        for (let channel = 0; channel < 3; ++channel) {
          const upper = source[first + a + channel] * (256 - across) + source[first + b + channel] * across;
          const lower = source[second + a + channel] * (256 - across) + source[second + b + channel] * across;
          target[at + channel] = (upper * (256 - down) + lower * down + 32768) >> 16;
        }
        target[at + 3] = 255;
        at += 4;
      }
    }
    this.Pad(left, right, top, bottom);
    const padRight = right === fit.width ? view.width : right;
    const padBottom = bottom === fit.height ? view.height : bottom;
    this.context.putImageData(this.image, 0, 0, left, top, padRight - left, padBottom - top);
  }

  // The view's pixels past the fit's right and bottom edges repeat the
  // edge's (the border), where a drawn rectangle reaches them.
  Pad(left, right, top, bottom) {
    const view = this.elements.view;
    const fit = this.fit;
    const data = this.image.data;
    const stride = view.width * 4;
    const copy = (to, from) => data.copyWithin(to, from, from + 4);
    if (right === fit.width) {
      for (let row = top; row < bottom; ++row) {
        for (let column = fit.width; column < view.width; ++column) {
          copy(row * stride + column * 4, row * stride + (fit.width - 1) * 4);
        }
      }
    }
    if (bottom === fit.height) {
      for (let row = fit.height; row < view.height; ++row) {
        data.copyWithin(row * stride + left * 4, (fit.height - 1) * stride + left * 4,
                        (fit.height - 1) * stride + view.width * 4);
      }
    }
  }

  // The cell (1-based row and column) under a point of the viewport, or
  // null off the page's cells.
  CellAt(clientX, clientY) {
    const { canvas, view } = this.elements;
    const box = (this.drawn ? view : canvas).getBoundingClientRect();
    const pixelRatio = window.devicePixelRatio || 1;
    const x = (((clientX - box.left) * pixelRatio) / this.fit.width) * canvas.width - kBorderPx;
    const y = (((clientY - box.top) * pixelRatio) / this.fit.height) * canvas.height - kBorderPx;
    const column = Math.floor(x / kCellWidthPx) + 1;
    const row = Math.floor(y / kCellHeightPx) + 1;
    return row >= 1 && row <= 25 && column >= 1 && column <= 80 ? { row, column } : null;
  }

  // Fitted before the first frame, and anew whenever the room changes: a
  // resize, a turn of the device, the visual viewport (a phone's keyboard
  // or its bars), the page's own lines under the canvas. pictureOf gives
  // the picture the view is drawn from, null before a run has one.
  Follow(pictureOf) {
    this.pictureOf = pictureOf;
    const refit = () => this.RefitToRoom();
    window.addEventListener('resize', refit);
    window.addEventListener('orientationchange', refit);
    if (window.visualViewport) {
      window.visualViewport.addEventListener('resize', refit);
    }
    new ResizeObserver(refit).observe(this.elements.bar);
    requestAnimationFrame(refit);
  }

  RefitToRoom() {
    this.Refit(this.pictureOf());
  }
}
