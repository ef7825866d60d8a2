import { afterEach, describe, expect, it } from 'vitest';
import {
  addDays,
  dateTimeText,
  formatClockMinutes,
  formatDate,
  formatDateTime,
  formatWhen,
  parseStoredTime,
  splitDateTime,
  startOfWeek,
  toLocalDateText,
  WEEKDAYS,
} from './dates';

// Node re-reads TZ whenever it is assigned, so each case can pick its own zone.
const originalTz = process.env.TZ;
afterEach(() => {
  process.env.TZ = originalTz;
});

describe('parseStoredTime and the date formatters', () => {
  it('reads SQLite UTC text as UTC: ahead of UTC it is already the next day', () => {
    process.env.TZ = 'Pacific/Auckland';
    const d = parseStoredTime('2026-01-05 23:30:00')!;
    expect(d.toISOString()).toBe('2026-01-05T23:30:00.000Z');
    expect(toLocalDateText(d)).toBe('2026-01-06');
    expect(formatDate('2026-01-05 23:30:00')).toBe('Jan 6, 2026');
  });

  it.each(['Pacific/Auckland', 'America/Los_Angeles', 'UTC'])('keeps a plain date on its day in %s', (tz) => {
    process.env.TZ = tz;
    const d = parseStoredTime('2026-01-05')!;
    expect([d.getFullYear(), d.getMonth(), d.getDate(), d.getHours()]).toEqual([2026, 0, 5, 0]);
    expect(formatDate('2026-01-05')).toBe('Jan 5, 2026');
  });

  const unreadable = ['', null, undefined, 'soon', '2026-02-30', '2026-13-01 10:00:00'];
  it.each(unreadable)('gives null and empty texts for %j', (input) => {
    expect(parseStoredTime(input)).toBeNull();
    expect(formatDate(input)).toBe('');
    expect(formatDateTime(input)).toBe('');
    expect(formatWhen(input)).toBe('');
  });

  it('reads a text with a T unchanged', () => {
    expect(parseStoredTime('2026-03-01T10:15:00Z')!.toISOString()).toBe('2026-03-01T10:15:00.000Z');
  });

  it('formats date and time in the local zone', () => {
    process.env.TZ = 'UTC';
    expect(formatDateTime('2026-03-01 14:05:00')).toBe('Mar 1, 2026, 2:05 PM');
  });

  it('says Today for a time on the local today, else the date', () => {
    process.env.TZ = 'UTC';
    const now = new Date('2026-03-01T18:00:00Z');
    expect(formatWhen('2026-03-01 09:00:00', now)).toBe('Today 9:00 AM');
    expect(formatWhen('2026-02-28 09:00:00', now)).toBe('Feb 28, 2026');
  });
});

describe('calendar helpers', () => {
  it('builds YYYY-MM-DD from the local parts', () => {
    expect(toLocalDateText(new Date(2026, 0, 5, 23, 59))).toBe('2026-01-05');
    expect(toLocalDateText(new Date(2026, 11, 31))).toBe('2026-12-31');
  });

  it('adds calendar days keeping the clock time, across a daylight-saving change', () => {
    process.env.TZ = 'Europe/London';
    const before = new Date(2026, 2, 28, 9, 30); // the clocks go forward on 29 March
    const after = addDays(before, 2);
    expect([after.getDate(), after.getHours(), after.getMinutes()]).toEqual([30, 9, 30]);
    expect(toLocalDateText(addDays(new Date(2026, 2, 1), -1))).toBe('2026-02-28');
  });

  const weeks: Array<[Date, string]> = [
    [new Date(2026, 2, 4, 15), '2026-03-02'], // Wednesday
    [new Date(2026, 2, 2, 8), '2026-03-02'], // Monday
    [new Date(2026, 2, 8, 23), '2026-03-02'], // Sunday
  ];
  it.each(weeks)('startOfWeek(%s) is Monday %s at midnight', (date, monday) => {
    const start = startOfWeek(date);
    expect(toLocalDateText(start)).toBe(monday);
    expect(start.getHours()).toBe(0);
  });

  const texts: Array<[string, number, string]> = [
    ['2026-03-01', 570, '2026-03-01 09:30'],
    ['2026-03-01', -30, '2026-02-28 23:30'],
    ['2026-03-01', 1440, '2026-03-02 00:00'],
    ['2026-12-31', 1500, '2027-01-01 01:00'],
    ['2024-03-01', -1440, '2024-02-29 00:00'],
  ];
  it.each(texts)('dateTimeText(%s, %d) = %s', (date, minutes, want) => expect(dateTimeText(date, minutes)).toBe(want));

  const splits: Array<[string, { date: string; minutes: number }]> = [
    ['2026-03-01 09:30', { date: '2026-03-01', minutes: 570 }],
    ['2026-03-01', { date: '2026-03-01', minutes: 0 }],
    ['2026-03-01 00:00', { date: '2026-03-01', minutes: 0 }],
  ];
  it.each(splits)('splitDateTime(%s)', (input, want) => expect(splitDateTime(input)).toEqual(want));

  it('shows clock times with minutes only when not 0', () => {
    expect(formatClockMinutes(540)).toBe('9 AM');
    expect(formatClockMinutes(570)).toBe('9:30 AM');
    expect(formatClockMinutes(13 * 60 + 5)).toBe('1:05 PM');
  });

  it('names the weekdays from Monday', () => {
    expect(WEEKDAYS).toEqual(['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']);
  });
});
