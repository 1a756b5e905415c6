// Types of the carter module: Kentucky's Carter coordinates to latitude and longitude (NAD27)
// and back, by the carter engine compiled to WebAssembly.
export type Layout = 'auto' | 'feetFirst' | 'sectionFirst';

export interface ReadOptions {
  /** How Carter text is read: told from each text ('auto', the default), or fixed. */
  layout?: Layout;
  /** Accept and ignore text after the last element. */
  lenient?: boolean;
}

export interface WriteOptions {
  /** The 28-character expanded form, "2427 FNL x 0967 FWL 22- M-54". */
  expanded?: boolean;
}

export interface AngleOptions {
  /** A longitude: W makes it negative, E fails. Default: a latitude. */
  longitude?: boolean;
  /** A comma between digits is a decimal point ("37,51"). Default: such a text fails. */
  decimalComma?: boolean;
}

export interface LatLong {
  latitude: number;
  longitude: number;
}

export interface CarterLocation {
  nsFootage: number;
  nsLine: 'N' | 'S';
  ewFootage: number;
  ewLine: 'E' | 'W';
  section: number;
  letterIndex: number;
  number: number;
}

/** A conversion that failed: code names the engine's error code ("NotInState"). */
export class CarterError extends Error {
  readonly code: string;
  constructor(code: string, message: string);
}

export interface Carter {
  toLatLong(text: string, options?: ReadOptions): LatLong;
  toCarter(latitude: number, longitude: number, options?: WriteOptions): string;
  toLatLongMany(texts: Iterable<string>, options?: ReadOptions): {
    latitudes: Float64Array; longitudes: Float64Array; errors: (string | null)[];
    codes: (string | null)[];
  };
  toCarterMany(latitudes: ArrayLike<number>, longitudes: ArrayLike<number>, options?: WriteOptions): {
    texts: (string | null)[]; errors: (string | null)[];
  };
  detectLayout(text: string): 'feetFirst' | 'sectionFirst';
  parseCarter(text: string, options?: ReadOptions): CarterLocation;
  locationToLatLong(location: CarterLocation): LatLong;
  formatCarter(location: CarterLocation, options?: WriteOptions): string;
  parseAngle(text: string, options?: AngleOptions): number;
  parseAngleMany(texts: Iterable<string>, options?: AngleOptions): {
    values: Float64Array; errors: (string | null)[]; codes: (string | null)[];
  };
  formatDegrees(value: number, decimals?: number): string;
  formatDegreesMany(values: ArrayLike<number>, decimals?: number): string[];
  sectionInState(letterIndex: number, number: number): boolean;
  readonly rowLetters: readonly string[];
}

export default function loadCarter(): Promise<Carter>;
export { loadCarter };
