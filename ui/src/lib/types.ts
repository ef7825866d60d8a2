// Records the page receives from the back end whose shape the shell itself relies on. Replies are
// snake_case, exactly as the back end names its fields.

export interface ShopSettings {
  shop_name: string;
  country: string;
  currency: string;
  currency_symbol: string;
  tax_label: string;
  tax_rate: number;
  locale: string;
  trade_preset: string;
  item_noun: string;
  item_noun_plural: string;
  setup_complete: boolean;
  logo: string;
  address: string;
  phone: string;
  email: string;
  website: string;
  tax_id: string;
  expedited_fee_mode: string;
  expedited_fee_amount: number;
  expedited_fee_label: string;
  expedited_fee_taxable: boolean;
  tax_after_discount: boolean;
  prevent_oversell: boolean;
}

export type Role = 'owner' | 'manager' | 'technician' | 'cashier';

export interface Employee {
  id: number;
  name: string;
  role: Role | string;
  has_pin: boolean;
  active: boolean;
  /** A JSON object of area and "action." keys; only an explicit false denies. */
  permissions: unknown;
  avatar: string;
  locked: boolean;
}

export interface NewEmployee {
  name: string;
  role: string;
  password?: string | null;
}

export interface Bootstrap {
  settings: ShopSettings;
  employee_count: number;
  app_version: string;
}

export interface SearchHit {
  kind: string;
  label: string;
  sublabel: string | null;
  route: string;
  area: string;
}
