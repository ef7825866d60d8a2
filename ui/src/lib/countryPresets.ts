import type { ShopSettings } from './types';

// Each country fixes currency, tax label, tax rate (a fraction) and locale at once; shared by the
// setup wizard and the settings page.

export interface CountryPreset {
  country: string;
  label: string;
  currency: string;
  currency_symbol: string;
  tax_label: string;
  tax_rate: number;
  locale: string;
}

const row = (
  country: string,
  label: string,
  currency: string,
  currency_symbol: string,
  tax_label: string,
  tax_rate: number,
  locale: string,
): CountryPreset => ({ country, label, currency, currency_symbol, tax_label, tax_rate, locale });

export const COUNTRY_PRESETS: readonly CountryPreset[] = [
  row('US', 'United States', 'USD', '$', 'Sales Tax', 0, 'en-US'),
  row('CA', 'Canada', 'CAD', '$', 'Sales Tax', 0, 'en-CA'),
  row('GB', 'United Kingdom', 'GBP', '£', 'VAT', 0.2, 'en-GB'),
  row('IE', 'Ireland', 'EUR', '€', 'VAT', 0.23, 'en-IE'),
  row('AU', 'Australia', 'AUD', '$', 'GST', 0.1, 'en-AU'),
  row('NZ', 'New Zealand', 'NZD', '$', 'GST', 0.15, 'en-NZ'),
  row('AG', 'Antigua & Barbuda', 'XCD', 'EC$', 'ABST', 0.15, 'en-AG'),
  row('BS', 'Bahamas', 'BSD', 'B$', 'VAT', 0.1, 'en-BS'),
  row('BB', 'Barbados', 'BBD', 'Bds$', 'VAT', 0.175, 'en-BB'),
  row('BZ', 'Belize', 'BZD', 'BZ$', 'GST', 0.125, 'en-BZ'),
  row('DM', 'Dominica', 'XCD', 'EC$', 'VAT', 0.15, 'en-DM'),
  row('GD', 'Grenada', 'XCD', 'EC$', 'VAT', 0.15, 'en-GD'),
  row('GY', 'Guyana', 'GYD', 'G$', 'VAT', 0.14, 'en-GY'),
  row('JM', 'Jamaica', 'JMD', 'J$', 'GCT', 0.15, 'en-JM'),
  row('KN', 'St Kitts & Nevis', 'XCD', 'EC$', 'VAT', 0.17, 'en-KN'),
  row('LC', 'St Lucia', 'XCD', 'EC$', 'VAT', 0.125, 'en-LC'),
  row('VC', 'St Vincent & Grenadines', 'XCD', 'EC$', 'VAT', 0.16, 'en-VC'),
  row('TT', 'Trinidad & Tobago', 'TTD', 'TT$', 'VAT', 0.125, 'en-TT'),
];

export function applyCountryPreset(settings: ShopSettings, preset: CountryPreset): ShopSettings {
  const { country, currency, currency_symbol, tax_label, tax_rate, locale } = preset;
  return { ...settings, country, currency, currency_symbol, tax_label, tax_rate, locale };
}
