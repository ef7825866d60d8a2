import { toLocalDateText } from './dates';

/** A promised date before today's local date, on a repair whose status is not a final one. */
export function isOverdue(
  promised: string | null | undefined,
  statusKey: string,
  statuses: ReadonlyArray<{ key: string; is_terminal: boolean }>,
  today: Date = new Date(),
): boolean {
  if (!promised) return false;
  if (statuses.find((s) => s.key === statusKey)?.is_terminal) return false;
  return promised < toLocalDateText(today);
}
