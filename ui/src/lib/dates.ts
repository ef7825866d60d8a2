// Stored times are SQLite UTC text ("YYYY-MM-DD HH:MM:SS") and show in local time; plain dates
// ("YYYY-MM-DD") keep their calendar day in every time zone. Date texts are built from the date's
// parts: the web view's ICU does not give "YYYY-MM-DD" for toLocaleDateString('en-CA').

export const WEEKDAYS = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'] as const;

export const pad2 = (n: number): string => String(n).padStart(2, '0');

const PLAIN_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

function plainDateParts(text: string): [number, number, number] | null {
  const m = PLAIN_DATE.exec(text);
  return m ? [Number(m[1]), Number(m[2]), Number(m[3])] : null;
}

export function parseStoredTime(text: string | null | undefined): Date | null {
  if (!text) return null;
  const parts = plainDateParts(text);
  if (parts) {
    const [y, m, d] = parts;
    const date = new Date(y, m - 1, d);
    // A day that does not exist (2026-02-30) would otherwise roll into the next month.
    return date.getFullYear() === y && date.getMonth() === m - 1 && date.getDate() === d ? date : null;
  }
  const date = new Date(text.includes('T') ? text : `${text.replace(' ', 'T')}Z`);
  return Number.isNaN(date.getTime()) ? null : date;
}

// One formatter per style: making one per call (as toLocaleString does) costs more than the
// formatting itself, and a list formats hundreds of times.
const formatters = new Map<string, Intl.DateTimeFormat>();
function formatter(options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const key = JSON.stringify(options);
  let f = formatters.get(key);
  if (!f) formatters.set(key, (f = new Intl.DateTimeFormat(undefined, options)));
  return f;
}

export function formatDateTime(text: string | null | undefined): string {
  const d = parseStoredTime(text);
  return d ? formatter({ dateStyle: 'medium', timeStyle: 'short' }).format(d) : '';
}

export function formatDate(text: string | null | undefined): string {
  const d = parseStoredTime(text);
  return d ? formatter({ dateStyle: 'medium' }).format(d) : '';
}

export function formatWhen(text: string | null | undefined, now: Date = new Date()): string {
  const d = parseStoredTime(text);
  if (!d) return '';
  if (toLocalDateText(d) === toLocalDateText(now)) return `Today ${formatter({ timeStyle: 'short' }).format(d)}`;
  return formatter({ dateStyle: 'medium' }).format(d);
}

export function toLocalDateText(date: Date): string {
  return `${String(date.getFullYear()).padStart(4, '0')}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

export function addDays(date: Date, days: number): Date {
  const next = new Date(date.getTime());
  next.setDate(next.getDate() + days);
  return next;
}

export function startOfWeek(date: Date): Date {
  const sinceMonday = (date.getDay() + 6) % 7;
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() - sinceMonday);
}

export function dateTimeText(dateText: string, minutes: number): string {
  const [y, m, d] = plainDateParts(dateText) ?? [1970, 1, 1];
  const whole = Math.floor(minutes);
  const dayShift = Math.floor(whole / 1440);
  const inDay = whole - dayShift * 1440;
  // UTC arithmetic: a calendar-day shift must not be bent by a daylight-saving change.
  const day = new Date(Date.UTC(y, m - 1, d + dayShift));
  const datePart = `${String(day.getUTCFullYear()).padStart(4, '0')}-${pad2(day.getUTCMonth() + 1)}-${pad2(day.getUTCDate())}`;
  return `${datePart} ${pad2(Math.floor(inDay / 60))}:${pad2(inDay % 60)}`;
}

export function splitDateTime(text: string): { date: string; minutes: number } {
  const [date, time = ''] = text.trim().split(/[ T]/, 2);
  const m = /^(\d{1,2}):(\d{2})/.exec(time);
  return { date, minutes: m ? Number(m[1]) * 60 + Number(m[2]) : 0 };
}

export function formatClockMinutes(minutes: number): string {
  const inDay = ((Math.floor(minutes) % 1440) + 1440) % 1440;
  const at = new Date(2000, 0, 1, Math.floor(inDay / 60), inDay % 60);
  return at.toLocaleTimeString(
    undefined,
    inDay % 60 === 0 ? { hour: 'numeric' } : { hour: 'numeric', minute: '2-digit' },
  );
}
