import type { ShopSettings } from '../lib/types';
import { cx } from '../lib/cx';

type ContactSettings = Pick<ShopSettings, 'address' | 'phone' | 'email' | 'website' | 'tax_id'>;

export const contactLine = (s: ContactSettings): string =>
  [s.phone, s.email, s.website].filter((part) => part).join('  ·  ');

/** The shop's address and contact details as printed on documents; nothing when none is set. */
export function ShopContact({ settings, className }: { settings: ContactSettings; className?: string }) {
  const line = contactLine(settings);
  if (!settings.address && !line && !settings.tax_id) return null;
  return (
    <div className={cx('shop-contact', className)}>
      {settings.address ? <div className="pre-line">{settings.address}</div> : null}
      {line ? <div>{line}</div> : null}
      {settings.tax_id ? <div>{settings.tax_id}</div> : null}
    </div>
  );
}
