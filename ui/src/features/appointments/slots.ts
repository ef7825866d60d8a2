import {
  addDays,
  dateTimeText,
  formatClockMinutes,
  splitDateTime,
  startOfWeek,
  toLocalDateText,
} from '../../lib/dates';

// The diary stores local wall-clock texts "YYYY-MM-DD HH:MM"; the page works in a date text plus
// minutes since that date's midnight. One minute is one pixel of the week grid.

export { addDays };
export const parseSlot = splitDateTime;
export const slotText = dateTimeText;
export const weekStart = startOfWeek;
export const localDate = toLocalDateText;
export const timeLabel = formatClockMinutes;

export const DAY_MINUTES = 1440;
export const DEFAULT_FIRST_MINUTE = 480;
export const DEFAULT_LAST_MINUTE = 1140;
export const MIN_BLOCK_PX = 18;
export const SNAP_MINUTES = 15;
export const MIN_DURATION = 15;

export interface Appointment {
  id: number;
  customer_id: number | null;
  customer_name: string | null;
  ticket_id: number | null;
  employee_id: number | null;
  employee_name: string | null;
  title: string;
  notes: string | null;
  start_at: string;
  end_at: string;
  status: string;
}

export interface AppointmentInput {
  customer_id: number | null;
  ticket_id?: number | null;
  employee_id: number | null;
  title: string;
  notes: string | null;
  start_at: string;
  end_at: string;
  status?: string;
}

export const STATUS_CHOICES = [
  ['booked', 'Booked'],
  ['confirmed', 'Confirmed'],
  ['arrived', 'Arrived'],
  ['completed', 'Completed'],
  ['cancelled', 'Cancelled'],
  ['no_show', 'No show'],
] as const;

export const DURATION_CHOICES = [15, 30, 45, 60, 90, 120] as const;

const dayNumber = (date: string): number => {
  const [y, m, d] = date.split('-').map(Number);
  return Math.round(Date.UTC(y, m - 1, d) / 86_400_000);
};

/** Minutes from 00:00 of the booking's start date to its end: an end on the next day counts 1440 more. */
export function endMinute(a: Pick<Appointment, 'start_at' | 'end_at'>): number {
  const start = parseSlot(a.start_at);
  const end = parseSlot(a.end_at);
  const days = dayNumber(end.date) - dayNumber(start.date);
  return (Number.isFinite(days) ? days : 0) * DAY_MINUTES + end.minutes;
}

export function durationOf(a: Pick<Appointment, 'start_at' | 'end_at'>): number {
  return endMinute(a) - parseSlot(a.start_at).minutes;
}

/** The grid's first and last minute: 08:00 to 19:00, widened to whole hours around every booking. */
export function visibleSpan(list: readonly Appointment[]): { first: number; last: number } {
  let first = DEFAULT_FIRST_MINUTE;
  let last = DEFAULT_LAST_MINUTE;
  for (const a of list) {
    first = Math.min(first, Math.floor(parseSlot(a.start_at).minutes / 60) * 60);
    last = Math.max(last, Math.ceil(Math.min(endMinute(a), DAY_MINUTES) / 60) * 60);
  }
  return { first, last };
}

/** Where a booking's block sits in its day column, in pixels from the grid's top. */
export function blockBox(a: Appointment, first: number, last: number): { top: number; height: number } {
  const start = parseSlot(a.start_at).minutes;
  const end = Math.min(endMinute(a), last, DAY_MINUTES);
  return { top: Math.max(start - first, 0), height: Math.max(end - start, MIN_BLOCK_PX) };
}

/** The start minute of a drop: rounded to a quarter hour, kept inside the day for the whole duration. */
export function dropStart(offsetPx: number, first: number, duration: number): number {
  const wanted = offsetPx + first;
  const rounded = Math.round(wanted / SNAP_MINUTES) * SNAP_MINUTES;
  return Math.min(Math.max(rounded, 0), DAY_MINUTES - duration);
}

/**
 * The new times of a booking dropped on a day at a pixel offset, or null when it lands where it
 * was. An end at or past midnight is carried into the next day.
 */
export function droppedTimes(
  a: Appointment,
  date: string,
  offsetPx: number,
  first: number,
): { start_at: string; end_at: string } | null {
  const from = parseSlot(a.start_at);
  const duration = Math.max(durationOf(a), MIN_DURATION);
  const start = dropStart(offsetPx, first, duration);
  if (date === from.date && start === from.minutes) return null;
  return { start_at: slotText(date, start), end_at: slotText(date, start + duration) };
}

/** The whole stored record with new times, as an update needs it. */
export function movedInput(a: Appointment, times: { start_at: string; end_at: string }): AppointmentInput {
  return {
    customer_id: a.customer_id,
    ticket_id: a.ticket_id,
    employee_id: a.employee_id,
    title: a.title,
    notes: a.notes,
    status: a.status,
    ...times,
  };
}

/** The week's range text: Monday and Sunday as short month and day. */
export function weekRangeText(monday: Date): string {
  const f = (d: Date) => d.toLocaleDateString(undefined, { month: 'short', day: 'numeric' });
  return `${f(monday)} – ${f(addDays(monday, 6))}`;
}

/** The Monday of the week that holds the same month and day a number of years away. */
export function weekYearsAway(monday: Date, years: number): Date {
  return weekStart(new Date(monday.getFullYear() + years, monday.getMonth(), monday.getDate()));
}

/** The rest of the double-booking warning after its bold lead, or null when nothing clashes. */
export function conflictText(conflicts: readonly Pick<Appointment, 'employee_name' | 'title'>[]): string | null {
  if (conflicts.length === 0) return null;
  const [c] = conflicts;
  const more = conflicts.length - 1;
  return `${c.employee_name ?? ''} already has “${c.title}”${more > 0 ? ` and ${more} more` : ''} at this time. You can still book if that's intended.`;
}
