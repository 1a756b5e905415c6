// The map: the state's Carter grid (its 5-minute sections in the state filled, rows A..GG from
// south to north, numbers 0..91 from west to east), the converted wells as points, zoom and pan
// with the mouse, the wheel or the keys, a point's row shown on hover or when stepped to with
// the keys, and one chosen row's point ringed.

// Across Kentucky 5 minutes of longitude measure about 0.8 of 5 minutes of latitude.
const CellAspect = 12 / 15;
const Margin = 28;
const PointColour = [200, 40, 30];

export function makeMap(canvas, grid, { onPoint } = {}) {
  const context = canvas.getContext('2d', { willReadFrequently: true });
  let points = { x: new Float32Array(0), y: new Float32Array(0), rows: new Int32Array(0) };
  let chosen = -1;       // index into points
  let hovered = -1;
  // View: grid units per pixel and the grid position at the canvas's top-left corner.
  const view = { scale: 1, left: 0, top: 0 };
  let buckets = null;

  const size = () => ({ width: canvas.width, height: canvas.height });
  const fit = () => {
    const { width, height } = size();
    const cellWidth = Math.min((width - 2 * Margin) / grid.numbers, (height - 2 * Margin) / grid.rows * CellAspect);
    view.scale = 1 / cellWidth;
    view.left = -Margin * view.scale - ((width - 2 * Margin) - cellWidth * grid.numbers) / 2 * view.scale;
    // The grid in the middle of the height it leaves free.
    const gridHeight = grid.rows * cellWidth / CellAspect;
    view.top = grid.rows + Math.max(Margin, (height - gridHeight) / 2) * view.scale * CellAspect;
  };
  const px = (x) => (x - view.left) / view.scale;
  const py = (y) => (view.top - y) / (view.scale * CellAspect);
  const gx = (pixelX) => view.left + pixelX * view.scale;
  const gy = (pixelY) => view.top - pixelY * view.scale * CellAspect;

  function drawGrid() {
    const { width, height } = size();
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, width, height);
    context.fillStyle = '#8fb8de';
    for (const [letterIndex, number] of grid.inState) {
      const x0 = px(number);
      const y0 = py(letterIndex + 1);
      context.fillRect(x0, y0, px(number + 1) - x0, py(letterIndex) - y0);
    }
    const cellPixels = 1 / view.scale;
    context.lineWidth = 1;
    for (let pass = 0; pass < 2; ++pass) {
      context.beginPath();
      for (let n = 0; n <= grid.numbers; ++n) {
        if ((n % 5 === 0) !== (pass === 1) || (pass === 0 && cellPixels < 4)) continue;
        context.moveTo(Math.round(px(n)) + 0.5, py(grid.rows));
        context.lineTo(Math.round(px(n)) + 0.5, py(0));
      }
      for (let r = 0; r <= grid.rows; ++r) {
        if ((r % 5 === 0) !== (pass === 1) || (pass === 0 && cellPixels < 4)) continue;
        context.moveTo(px(0), Math.round(py(r)) + 0.5);
        context.lineTo(px(grid.numbers), Math.round(py(r)) + 0.5);
      }
      context.strokeStyle = pass === 0 ? '#c4cfda' : '#4a5866';
      context.stroke();
    }
    context.fillStyle = '#1a2633';
    context.font = '11px sans-serif';
    context.textAlign = 'right';
    const every = cellPixels > 14 ? 1 : 5;
    for (let r = 0; r < grid.rows; r += every) {
      context.fillText(grid.rowLetters[r], px(0) - 4, py(r + 0.5) + 4);
    }
    context.textAlign = 'center';
    for (let n = 0; n < grid.numbers; n += every) {
      context.fillText(String(n), px(n + 0.5), py(0) + 13);
    }
  }

  function drawPoints() {
    const { width, height } = size();
    const image = context.getImageData(0, 0, width, height);
    const data = image.data;
    const count = points.x.length;
    const xScale = 1 / view.scale;
    const yScale = 1 / (view.scale * CellAspect);
    for (let i = 0; i < count; ++i) {
      const x = ((points.x[i] - view.left) * xScale) | 0;
      const y = ((view.top - points.y[i]) * yScale) | 0;
      if (x < 1 || y < 1 || x >= width - 1 || y >= height - 1) continue;
      // A plus of five pixels, so that a lone well shows.
      for (const at of [y * width + x, y * width + x - 1, y * width + x + 1, (y - 1) * width + x, (y + 1) * width + x]) {
        const o = at * 4;
        data[o] = PointColour[0];
        data[o + 1] = PointColour[1];
        data[o + 2] = PointColour[2];
        data[o + 3] = 255;
      }
    }
    context.putImageData(image, 0, 0);
    for (const [index, colour] of [[hovered, '#000000'], [chosen, '#e07000']]) {
      if (index < 0) continue;
      context.beginPath();
      context.arc(px(points.x[index]), py(points.y[index]), 7, 0, 2 * Math.PI);
      context.lineWidth = 2.5;
      context.strokeStyle = colour;
      context.stroke();
    }
  }

  function draw() {
    drawGrid();
    drawPoints();
  }

  // Points by 5-minute section, for finding the one under the mouse.
  function index() {
    buckets = new Map();
    for (let i = 0; i < points.x.length; ++i) {
      const key = Math.floor(points.x[i]) * 64 + Math.floor(points.y[i]);
      let list = buckets.get(key);
      if (!list) buckets.set(key, (list = []));
      list.push(i);
    }
  }

  function nearest(pixelX, pixelY, radius) {
    const x = gx(pixelX);
    const y = gy(pixelY);
    let best = -1;
    let bestDistance = radius * radius;
    const reach = Math.ceil(radius * view.scale) + 1;
    for (let cx = Math.floor(x) - reach; cx <= Math.floor(x) + reach; ++cx) {
      for (let cy = Math.floor(y) - reach; cy <= Math.floor(y) + reach; ++cy) {
        const list = buckets?.get(cx * 64 + cy);
        if (!list) continue;
        for (const i of list) {
          const dx = px(points.x[i]) - pixelX;
          const dy = py(points.y[i]) - pixelY;
          const d = dx * dx + dy * dy;
          if (d < bestDistance) {
            bestDistance = d;
            best = i;
          }
        }
      }
    }
    return best;
  }

  function zoom(factor, pixelX = canvas.width / 2, pixelY = canvas.height / 2) {
    const x = gx(pixelX);
    const y = gy(pixelY);
    view.scale = Math.min(2, Math.max(1 / 4000, view.scale / factor));
    view.left = x - pixelX * view.scale;
    view.top = y + pixelY * view.scale * CellAspect;
    draw();
  }

  function pan(dxPixels, dyPixels) {
    view.left -= dxPixels * view.scale;
    view.top += dyPixels * view.scale * CellAspect;
    draw();
  }

  const announce = (index) => onPoint?.(index < 0 ? -1 : points.rows[index], index >= 0 ? { x: px(points.x[index]), y: py(points.y[index]) } : null);

  // Mouse: drag to pan, wheel to zoom, hover to see a point's row.
  let drag = null;
  canvas.addEventListener('pointerdown', (event) => {
    drag = { x: event.offsetX, y: event.offsetY };
    canvas.setPointerCapture(event.pointerId);
  });
  canvas.addEventListener('pointerup', () => { drag = null; });
  canvas.addEventListener('pointermove', (event) => {
    const { x, y } = pixelOf(event);
    if (drag) {
      pan(x - drag.x, y - drag.y);
      drag = { x, y };
      return;
    }
    const found = nearest(x, y, 6);
    if (found !== hovered) {
      hovered = found;
      draw();
      announce(found);
    }
  });
  canvas.addEventListener('wheel', (event) => {
    event.preventDefault();
    const { x, y } = pixelOf(event);
    zoom(event.deltaY < 0 ? 1.25 : 0.8, x, y);
  }, { passive: false });
  // Keys: arrows pan, + and - zoom, 0 shows the whole state, n and p step from point to point.
  canvas.addEventListener('keydown', (event) => {
    const step = 40;
    const actions = {
      ArrowLeft: () => pan(step, 0), ArrowRight: () => pan(-step, 0),
      ArrowUp: () => pan(0, step), ArrowDown: () => pan(0, -step),
      '+': () => zoom(1.25), '=': () => zoom(1.25), '-': () => zoom(0.8), 0: () => { fit(); draw(); },
      n: () => stepPoint(1), p: () => stepPoint(-1),
    };
    const action = actions[event.key];
    if (action) {
      event.preventDefault();
      action();
    }
  });
  function stepPoint(direction) {
    const count = points.x.length;
    if (count === 0) return;
    hovered = ((hovered < 0 ? (direction > 0 ? -1 : 0) : hovered) + direction + count) % count;
    const x = px(points.x[hovered]);
    const y = py(points.y[hovered]);
    if (x < 0 || y < 0 || x > canvas.width || y > canvas.height) pan(canvas.width / 2 - x, canvas.height / 2 - y);
    else draw();
    announce(hovered);
  }
  function pixelOf(event) {
    const box = canvas.getBoundingClientRect();
    return { x: (event.clientX - box.left) * canvas.width / box.width, y: (event.clientY - box.top) * canvas.height / box.height };
  }

  fit();
  draw();
  return {
    // The wells: grid positions and the row of each.
    setPoints(x, y, rows) {
      points = { x, y, rows };
      chosen = -1;
      hovered = -1;
      index();
      draw();
    },
    pointCount: () => points.x.length,
    // Rings the point of a row (or none, for -1).
    chooseRow(row) {
      chosen = row < 0 ? -1 : points.rows.indexOf(row);
      draw();
      return chosen >= 0;
    },
    zoom,
    pan,
    fit() { fit(); draw(); },
    // Pixel position of a row's point, or null.
    pixelOfRow(row) {
      const i = points.rows.indexOf(row);
      return i < 0 ? null : { x: px(points.x[i]), y: py(points.y[i]) };
    },
  };
}
