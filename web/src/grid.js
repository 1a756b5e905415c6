// The geometry of the Carter grid as the engine gives it: where the rows and numbers of the
// 5-minute sections lie, and how the 1-minute sections are numbered inside one, all taken from
// the points the engine computes for section corners, never from tables of the page's own.

// A corner of a 1-minute section: footages 0 from its north and east lines, or south and west.
function corner(carter, section, letterIndex, number, lines) {
  return carter.locationToLatLong({
    nsFootage: 0, nsLine: lines[0], ewFootage: 0, ewLine: lines[1], section, letterIndex, number,
  });
}

export function makeGrid(carter) {
  const rows = carter.rowLetters.length;
  // Numbers run from 0 to the easternmost number of a section in the state.
  let numbers = 0;
  for (let number = 0; number < 128; ++number) {
    if (hasNumber(carter, number)) numbers = number + 1;
  }
  // Two sections of the state far apart: their north-east corners fix the lattice of the grid.
  const inState = [];
  for (let letterIndex = 0; letterIndex < rows; ++letterIndex) {
    for (let number = 0; number < numbers; ++number) {
      if (carter.sectionInState(letterIndex, number)) inState.push([letterIndex, number]);
    }
  }
  const first = inState[0];
  const last = inState[inState.length - 1];
  const a = corner(carter, 1, first[0], first[1], 'NE');
  const b = corner(carter, 1, last[0], last[1], 'NE');
  const latitudeStep = (b.latitude - a.latitude) / (last[0] - first[0]);
  const farthestEast = inState.reduce((best, cell) => (cell[1] > best[1] ? cell : best), first);
  const c = corner(carter, 1, farthestEast[0], farthestEast[1], 'NE');
  const longitudeStep = (c.longitude - a.longitude) / (farthestEast[1] - first[1]);
  // North line of row 0 and east line of number 0.
  const northOfRowZero = a.latitude - first[0] * latitudeStep;
  const eastOfNumberZero = a.longitude - first[1] * longitudeStep;

  // 1-minute sections: [row from the north 0..4][column from the west 0..4] -> section number.
  const oneMinute = Array.from({ length: 5 }, () => new Array(5).fill(0));
  for (let section = 1; section <= 25; ++section) {
    const p = corner(carter, section, first[0], first[1], 'NE');
    const column = 4 - Math.round((a.longitude - p.longitude) / (longitudeStep / 5));
    const row = Math.round((a.latitude - p.latitude) / (latitudeStep / 5));
    oneMinute[row][column] = section;
  }

  return {
    rows,
    numbers,
    inState,
    rowLetters: carter.rowLetters,
    oneMinute,
    latitudeStep,
    longitudeStep,
    // Grid position of a point: x grows east from the west line of number 0 (a section one wide),
    // y grows north from the south line of row 0 (a section one high).
    toGrid(latitude, longitude) {
      return {
        x: (longitude - eastOfNumberZero) / longitudeStep + 1,
        y: (latitude - northOfRowZero) / latitudeStep + 1,
      };
    },
    // The corners of the 1-minute section of a location: {north, south, east, west}.
    oneMinuteBounds(section, letterIndex, number) {
      const ne = corner(carter, section, letterIndex, number, 'NE');
      const sw = corner(carter, section, letterIndex, number, 'SW');
      return { north: ne.latitude, east: ne.longitude, south: sw.latitude, west: sw.longitude };
    },
  };
}

function hasNumber(carter, number) {
  for (let letterIndex = 0; letterIndex < carter.rowLetters.length; ++letterIndex) {
    if (carter.sectionInState(letterIndex, number)) return true;
  }
  return false;
}
