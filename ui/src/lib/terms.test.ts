import { describe, expect, it } from 'vitest';
import { pluralize, termsFor } from './terms';

describe('terms', () => {
  it.each([
    ['watch', 'watches'],
    ['battery', 'batteries'],
    ['day', 'days'],
    ['box', 'boxes'],
    ['bike', 'bikes'],
    ['  Bus ', 'Buses'],
  ])('pluralize %s → %s', (noun, plural) => expect(pluralize(noun)).toBe(plural));

  const cases = [
    { what: 'the trade computer', preset: 'computer', over: {}, want: ['device', 'devices', 'Device', 'Devices'] },
    { what: 'a singular override', preset: 'computer', over: { item: 'bike' }, want: ['bike', 'bikes', 'Bike', 'Bikes'] },
    { what: 'both overrides', preset: 'generic', over: { item: 'cactus', items: 'cacti' }, want: ['cactus', 'cacti', 'Cactus', 'Cacti'] },
    { what: 'overrides of spaces', preset: 'motorcycle', over: { item: '  ', items: ' ' }, want: ['vehicle', 'vehicles', 'Vehicle', 'Vehicles'] },
    { what: 'an unknown trade', preset: 'spaceship', over: {}, want: ['item', 'items', 'Item', 'Items'] },
    { what: 'an inherited name', preset: 'toString', over: {}, want: ['item', 'items', 'Item', 'Items'] },
    { what: 'no trade', preset: '', over: {}, want: ['item', 'items', 'Item', 'Items'] },
  ];
  it.each(cases)('terms for $what', ({ preset, over, want }) => {
    const t = termsFor(preset, over);
    expect([t.item, t.items, t.Item, t.Items]).toEqual(want);
  });
});
