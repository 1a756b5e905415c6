// The picture of one Carter coordinate: the 5-minute section on the state's grid, the 1-minute
// section inside it, and the well inside that at its footages from the named lines.
const Svg = 'http://www.w3.org/2000/svg';

function element(name, attributes = {}, text) {
  const node = document.createElementNS(Svg, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
  if (text !== undefined) node.textContent = text;
  return node;
}

const LineNames = { N: 'north', S: 'south', E: 'east', W: 'west' };

// Draws location (its point at point) into svg, replacing what was there; describes it in the
// svg's title for screen readers.
export function drawPicture(svg, grid, carter, location, point) {
  svg.replaceChildren();
  const letter = grid.rowLetters[location.letterIndex];
  const title = `Section ${letter}-${location.number} of the state's grid, 1-minute section ${location.section} in it, `
    + `and the well ${location.nsFootage} feet from its ${LineNames[location.nsLine]} line and `
    + `${location.ewFootage} feet from its ${LineNames[location.ewLine]} line`;
  svg.append(element('title', {}, title));
  svg.setAttribute('viewBox', '0 0 760 268');

  // 1: the state, 4 by 5 pixels a section.
  const cw = 3.2;
  const ch = 4.8;
  const state = element('g', { transform: 'translate(10,40)' });
  state.append(element('text', { x: 0, y: -22, class: 'caption' }, 'The state\u2019s grid'));
  for (const [l, n] of grid.inState) {
    state.append(element('rect', { x: n * cw, y: (grid.rows - 1 - l) * ch, width: cw, height: ch, class: 'in-state' }));
  }
  state.append(element('rect', {
    x: location.number * cw - 2, y: (grid.rows - 1 - location.letterIndex) * ch - 2,
    width: cw + 4, height: ch + 4, class: 'chosen',
  }));
  state.append(element('text', { x: location.number * cw + cw / 2, y: (grid.rows - 1 - location.letterIndex) * ch - 6, class: 'label', 'text-anchor': 'middle' }, `${letter}-${location.number}`));
  svg.append(state);

  // 2: the 5-minute section and its 25 1-minute sections.
  const size = 40;
  const five = element('g', { transform: 'translate(330,40)' });
  five.append(element('text', { x: 0, y: -22, class: 'caption' }, `5-minute section ${letter}-${location.number}`));
  for (let row = 0; row < 5; ++row) {
    for (let column = 0; column < 5; ++column) {
      const section = grid.oneMinute[row][column];
      const chosen = section === location.section;
      five.append(element('rect', { x: column * size, y: row * size, width: size, height: size, class: chosen ? 'chosen-cell' : 'cell' }));
      five.append(element('text', { x: column * size + size / 2, y: row * size + size / 2 + 5, 'text-anchor': 'middle', class: 'label' }, String(section)));
    }
  }
  five.append(element('text', { x: 100, y: 216, 'text-anchor': 'middle', class: 'small' }, 'N up, E right'));
  svg.append(five);

  // 3: the 1-minute section and the well at its footages.
  const box = 170;
  const one = element('g', { transform: 'translate(570,40)' });
  one.append(element('text', { x: 0, y: -22, class: 'caption' }, `1-minute section ${location.section}`));
  one.append(element('rect', { x: 0, y: 0, width: box, height: box, class: 'cell' }));
  const bounds = grid.oneMinuteBounds(location.section, location.letterIndex, location.number);
  const fx = (point.longitude - bounds.west) / (bounds.east - bounds.west);
  const fy = (bounds.north - point.latitude) / (bounds.north - bounds.south);
  const wx = Math.max(0, Math.min(1, fx)) * box;
  const wy = Math.max(0, Math.min(1, fy)) * box;
  const nsFrom = location.nsLine === 'N' ? 0 : box;
  const ewFrom = location.ewLine === 'W' ? 0 : box;
  one.append(element('line', { x1: wx, y1: nsFrom, x2: wx, y2: wy, class: 'footage' }));
  one.append(element('line', { x1: ewFrom, y1: wy, x2: wx, y2: wy, class: 'footage' }));
  // Labels on the inner side of the lines, so that they stay inside the section.
  const eastHalf = wx > box / 2;
  one.append(element('text', {
    x: eastHalf ? wx - 4 : wx + 4, y: (nsFrom + wy) / 2 + 4, 'text-anchor': eastHalf ? 'end' : 'start', class: 'small',
  }, `${location.nsFootage} ft F${location.nsLine}L`));
  one.append(element('text', {
    x: (ewFrom + wx) / 2, y: wy > box / 2 ? wy - 5 : wy + 14, 'text-anchor': 'middle', class: 'small',
  }, `${location.ewFootage} ft F${location.ewLine}L`));
  one.append(element('circle', { cx: wx, cy: wy, r: 5, class: 'well' }));
  svg.append(one);
  return title;
}
