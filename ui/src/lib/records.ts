// Records of customers, items, repairs and reminders as the back end replies with them.

export interface Customer {
  id: number;
  name: string;
  phone: string | null;
  email: string | null;
  address: string | null;
  notes: string | null;
  created_at?: string;
}

export interface CustomerInput {
  name: string;
  phone: string;
  email: string;
  address: string;
  notes: string;
}

export type FieldType = 'text' | 'number' | 'date' | 'select' | 'sensitive';

export interface FieldDef {
  key: string;
  label: string;
  field_type: FieldType | string;
  options: string[] | null;
  required: boolean;
}

export interface FieldDefAdmin extends FieldDef {
  id: number;
}

export interface AssetType {
  id: number;
  key: string;
  label: string;
  fields: FieldDef[];
}

export interface AssetTypeAdmin {
  id: number;
  key: string;
  label: string;
  active: boolean;
  in_use: number;
  fields: FieldDefAdmin[];
}

export type FieldValues = Record<string, unknown>;

export interface Asset {
  id: number;
  customer_id: number;
  asset_type_id: number | null;
  asset_type_label: string | null;
  name: string;
  fields: FieldValues | null;
}

export interface TicketStatus {
  key: string;
  label: string;
  is_initial: boolean;
  is_ready: boolean;
  is_terminal: boolean;
  color: string;
}

export interface TicketListItem {
  id: number;
  number: number;
  customer_id: number;
  customer_name: string;
  asset_name: string | null;
  status_key: string;
  status_label: string;
  status_color: string;
  priority: string;
  promised_at: string | null;
  assigned_name: string | null;
  created_at: string;
}

export interface TicketEvent {
  kind: string;
  from_status: string | null;
  to_status: string | null;
  note: string | null;
  employee_name: string | null;
  created_at: string;
}

export interface TicketDetail {
  id: number;
  number: number;
  status_key: string;
  status_label: string;
  status_color: string;
  priority: string;
  reported_fault: string | null;
  diagnosis: string | null;
  promised_at: string | null;
  created_at: string;
  closed_at: string | null;
  customer_id: number;
  customer_name: string;
  customer_phone: string | null;
  customer_email: string | null;
  asset_id: number | null;
  asset_name: string | null;
  asset_type_label: string | null;
  asset_fields: FieldValues | null;
  assigned_employee_id: number | null;
  assigned_name: string | null;
  events: TicketEvent[];
}

export interface DashboardCounts {
  open: number;
  ready: number;
}

export interface Signature {
  id: number;
  ticket_id: number;
  kind: 'intake' | 'pickup' | string;
  signer_name: string;
  terms: string;
  image: string;
  signed_at: string;
}

export interface SignatureTerms {
  intake: string;
  pickup: string;
}

export interface Attachment {
  id: number;
  data: string;
  caption: string | null;
  created_at: string;
}

export interface Reminder {
  id: number;
  customer_id: number | null;
  customer_name: string | null;
  asset_name: string | null;
  title: string;
  note: string | null;
  due_at: string;
  status: string;
  overdue: boolean;
  recurrence_months: number | null;
}

export interface LoginEvent {
  id: number;
  employee_id: number | null;
  employee_name: string;
  role: string | null;
  outcome: string;
  at: string;
}

export interface AuditEntry {
  id: number;
  at: string;
  actor_name: string | null;
  action: string;
  entity: string | null;
  entity_id: string | null;
  detail: string | null;
}

export interface BackupFile {
  name: string;
  path: string;
  size_kb: number;
}

export interface DocumentSummary {
  id: number;
  number: number;
  ticket_id: number | null;
}
