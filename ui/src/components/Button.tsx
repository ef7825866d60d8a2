import type { ButtonHTMLAttributes } from 'react';
import { cx } from '../lib/cx';

export type ButtonVariant = 'primary' | 'secondary' | 'ghost' | 'danger';
export type ButtonSize = 'sm' | 'md' | 'lg';

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
}

export function Button({ variant = 'primary', size = 'md', className, title, type = 'button', ...rest }: ButtonProps) {
  return (
    <button
      type={type}
      // An icon-only button still explains itself on hover.
      title={title ?? rest['aria-label']}
      className={cx('btn', `btn-${variant}`, `btn-${size}`, className)}
      {...rest}
    />
  );
}
