import { describe, expect, it } from 'vitest';
import { scaledSize } from './image';

describe('scaledSize', () => {
  const cases: Array<[number, number, number, { width: number; height: number }]> = [
    [4000, 3000, 1600, { width: 1600, height: 1200 }],
    [3000, 4000, 1600, { width: 1200, height: 1600 }],
    [800, 600, 1600, { width: 800, height: 600 }], // never enlarged
    [1000, 333, 512, { width: 512, height: 170 }],
    [257, 257, 256, { width: 256, height: 256 }],
  ];
  it.each(cases)('%d×%d within %d', (w, h, longest, want) => expect(scaledSize(w, h, longest)).toEqual(want));
});
