import { addDays, toLocalDateText } from '../../lib/dates';

export const REPEAT_CHOICES: ReadonlyArray<readonly [string, string]> = [
  ['', "Doesn't repeat"],
  ['1', 'Every month'],
  ['3', 'Every 3 months'],
  ['6', 'Every 6 months'],
  ['12', 'Every year'],
];

const REPEAT_WORDS: Record<number, string> = { 1: 'Monthly', 3: 'Quarterly', 12: 'Yearly' };

export const repeatLabel = (months: number): string => REPEAT_WORDS[months] ?? `Every ${months} mo`;

/** A new reminder is due about half a year from today, as a local date. */
export const defaultDueDate = (today: Date = new Date()): string => toLocalDateText(addDays(today, 182));

export interface ReminderForm {
  title: string;
  due: string;
  repeat: string;
  note: string;
}

export const reminderInput = (customerId: number | null, f: ReminderForm) => ({
  customer_id: customerId,
  title: f.title.trim(),
  note: f.note.trim() || null,
  due_at: f.due,
  recurrence_months: f.repeat ? Number(f.repeat) : null,
});
