import { describe, expect, it } from 'vitest';
import {
  blockBox,
  conflictText,
  droppedTimes,
  durationOf,
  parseSlot,
  slotText,
  visibleSpan,
  weekStart,
  weekYearsAway,
  localDate,
  type Appointment,
} from './slots';

const appt = (start_at: string, end_at: string, extra: Partial<Appointment> = {}): Appointment => ({
  id: 1,
  customer_id: null,
  customer_name: null,
  ticket_id: null,
  employee_id: null,
  employee_name: null,
  title: 'Screen',
  notes: null,
  start_at,
  end_at,
  status: 'booked',
  ...extra,
});

describe('slot texts', () => {
  const parsed: Array<[string, string, number]> = [
    ['2026-03-02 09:30', '2026-03-02', 570],
    ['2026-03-02 09:30:00', '2026-03-02', 570], // sample rows carry seconds
    ['2026-03-02', '2026-03-02', 0],
    ['2026-03-02 23:59', '2026-03-02', 1439],
  ];
  it.each(parsed)('parseSlot(%s)', (text, date, minutes) => expect(parseSlot(text)).toEqual({ date, minutes }));

  const texts: Array<[string, number, string]> = [
    ['2026-03-02', 0, '2026-03-02 00:00'],
    ['2026-03-02', 1439, '2026-03-02 23:59'],
    ['2026-03-02', 1470, '2026-03-03 00:30'],
    ['2026-03-02', -15, '2026-03-01 23:45'],
    ['2026-03-29', 1500, '2026-03-30 01:00'], // a daylight-saving night in Europe moves nothing
  ];
  it.each(texts)('slotText(%s, %d) = %s', (date, minutes, want) => expect(slotText(date, minutes)).toBe(want));

  it('weeks start on Monday, and a year away keeps the month and day', () => {
    expect(localDate(weekStart(new Date(2026, 2, 8, 23, 0)))).toBe('2026-03-02');
    expect(localDate(weekYearsAway(new Date(2026, 2, 2), 1))).toBe('2027-03-01'); // 2 Mar 2027 is a Tuesday
    expect(localDate(weekYearsAway(new Date(2026, 2, 2), -1))).toBe('2025-02-24'); // 2 Mar 2025 is a Sunday
  });
});

describe('the week grid', () => {
  it('runs 08:00–19:00 without bookings and widens to whole hours around them', () => {
    expect(visibleSpan([])).toEqual({ first: 480, last: 1140 });
    const list = [appt('2026-03-02 07:15', '2026-03-02 08:00'), appt('2026-03-03 19:00', '2026-03-03 20:30')];
    expect(visibleSpan(list)).toEqual({ first: 420, last: 1260 });
  });

  it('runs a booking past midnight to the bottom of a grid that reaches 24:00', () => {
    const late = appt('2026-03-02 23:30', '2026-03-03 00:30');
    expect(durationOf(late)).toBe(60);
    const { first, last } = visibleSpan([late]);
    expect(last).toBe(1440);
    expect(blockBox(late, first, last)).toEqual({ top: 1410 - first, height: 30 });
  });

  it('keeps short and early blocks readable', () => {
    expect(blockBox(appt('2026-03-02 10:00', '2026-03-02 10:05'), 480, 1140)).toEqual({ top: 120, height: 18 });
    expect(blockBox(appt('2026-03-02 07:00', '2026-03-02 09:00'), 480, 1140).top).toBe(0);
  });
});

describe('dropping a booking', () => {
  const first = 480;
  const at10 = 600 - first; // the 10:00 line, in pixels from the top
  const drops: Array<[string, Appointment, string, number, { start_at: string; end_at: string } | null]> = [
    ['7 px below 10:00 rounds down', appt('2026-03-02 09:00', '2026-03-02 09:45'), '2026-03-04', at10 + 7, { start_at: '2026-03-04 10:00', end_at: '2026-03-04 10:45' }],
    ['8 px below 10:00 rounds up', appt('2026-03-02 09:00', '2026-03-02 09:45'), '2026-03-04', at10 + 8, { start_at: '2026-03-04 10:15', end_at: '2026-03-04 11:00' }],
    ['the same day and start is no move', appt('2026-03-02 10:00', '2026-03-02 10:45'), '2026-03-02', at10 + 3, null],
    ['the same start on another day moves', appt('2026-03-02 10:00', '2026-03-02 10:45'), '2026-03-03', at10, { start_at: '2026-03-03 10:00', end_at: '2026-03-03 10:45' }],
    ['far below the day starts no later than 23:00 for an hour', appt('2026-03-02 09:00', '2026-03-02 10:00'), '2026-03-02', 5000, { start_at: '2026-03-02 23:00', end_at: '2026-03-03 00:00' }],
    ['above the grid starts at midnight', appt('2026-03-02 09:00', '2026-03-02 10:00'), '2026-03-02', -600, { start_at: '2026-03-02 00:00', end_at: '2026-03-02 01:00' }],
    ['past midnight keeps its hour', appt('2026-03-02 23:30', '2026-03-03 00:30'), '2026-03-05', at10, { start_at: '2026-03-05 10:00', end_at: '2026-03-05 11:00' }],
    ['an end before its start counts as a quarter hour', appt('2026-03-02 10:00', '2026-03-02 09:00'), '2026-03-02', at10 + 60, { start_at: '2026-03-02 11:00', end_at: '2026-03-02 11:15' }],
  ];
  it.each(drops)('%s', (_name, a, date, offset, want) => expect(droppedTimes(a, date, offset, first)).toEqual(want));
});

describe('the double-booking warning', () => {
  const c = (title: string) => ({ employee_name: 'Sam', title });
  it.each([
    [[], null],
    [[c('Screen')], 'Sam already has “Screen” at this time. You can still book if that\'s intended.'],
    [[c('Screen'), c('Battery'), c('Fan')], 'Sam already has “Screen” and 2 more at this time. You can still book if that\'s intended.'],
  ])('%j', (list, want) => expect(conflictText(list)).toBe(want));
});
