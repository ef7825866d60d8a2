import { cx } from '../lib/cx';

// The built-in application mark: a rounded square with a stylised wrench-and-check "C".
export function AppMark({ className }: { className?: string }) {
  return (
    <svg className={cx('app-mark', className)} viewBox="0 0 48 48" role="img" aria-label="Corvane">
      <rect width="48" height="48" rx="12" fill="var(--primary)" />
      <path
        d="M31.5 15.5a12 12 0 1 0 0 17"
        fill="none"
        stroke="var(--primary-foreground)"
        strokeWidth="5"
        strokeLinecap="round"
      />
      <circle cx="32" cy="24" r="3.2" fill="var(--primary-foreground)" />
    </svg>
  );
}
