import type { HTMLAttributes } from 'react';
import { cx } from '../lib/cx';

type DivProps = HTMLAttributes<HTMLDivElement>;

export const Card = ({ className, ...rest }: DivProps) => <div className={cx('card', className)} {...rest} />;

export const CardHeader = ({ className, ...rest }: DivProps) => (
  <div className={cx('card-header', className)} {...rest} />
);

export const CardTitle = ({ className, ...rest }: HTMLAttributes<HTMLHeadingElement>) => (
  <h2 className={cx('card-title', className)} {...rest} />
);

export const CardContent = ({ className, ...rest }: DivProps) => (
  <div className={cx('card-content', className)} {...rest} />
);
