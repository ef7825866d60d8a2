import type { Terms } from '../../lib/terms';

// Texts and rules of the customer-message settings and the ticket's notify card.

export interface NotifyConfig {
  email_enabled: boolean;
  email_from: string;
  smtp_host: string;
  smtp_port: number;
  smtp_user: string;
  smtp_pass: string;
  smtp_starttls: boolean;
  sms_enabled: boolean;
  twilio_sid: string;
  twilio_token: string;
  sms_from: string;
  auto_notify_ready: boolean;
  auto_notify_received: boolean;
  auto_notify_appointment: boolean;
}

/** The settings as the back end hands them out: secrets always empty, with flags for stored ones. */
export interface NotifyConfigView extends NotifyConfig {
  smtp_pass_set: boolean;
  twilio_token_set: boolean;
}

export interface EventTemplate {
  sms: string;
  email_subject: string;
  email_body: string;
}

export type Templates = Record<string, EventTemplate>;

export interface NotifyChannels {
  email_enabled: boolean;
  sms_enabled: boolean;
}

export interface MessageRow {
  id: number;
  customer_id: number | null;
  ticket_id: number | null;
  channel: string;
  recipient: string;
  subject: string | null;
  body: string;
  status: string;
  error: string | null;
  created_at: string;
  sent_at: string | null;
}

export const EVENT_KEYS = ['received', 'ready', 'reminder'] as const;

/** An event's label; the reminder reads shorter on the ticket card. */
export function eventLabel(key: string, terms: Pick<Terms, 'Item'>, where: 'settings' | 'card'): string {
  if (key === 'received') return `${terms.Item} received`;
  if (key === 'ready') return 'Ready for pickup';
  if (key === 'reminder') return where === 'card' ? 'Reminder' : 'Appointment reminder';
  return key;
}

const ALL_PLACEHOLDERS = ['customer', 'shop', 'device', 'ticket'];
const ALLOWED: Record<string, readonly string[]> = {
  received: ALL_PLACEHOLDERS,
  ready: ALL_PLACEHOLDERS,
  reminder: ['customer', 'shop'],
};

/** Placeholders in the event's texts that its sender does not fill, first appearance first. */
export function unknownPlaceholders(event: string, t: EventTemplate): string[] {
  const allowed = Object.hasOwn(ALLOWED, event) ? ALLOWED[event] : ALL_PLACEHOLDERS;
  const found: string[] = [];
  for (const text of [t.sms, t.email_subject, t.email_body]) {
    for (const [, name] of text.matchAll(/\{(\w+)\}/g)) {
      if (!allowed.includes(name) && !found.includes(name)) found.push(name);
    }
  }
  return found;
}

export function unknownPlaceholderText(names: readonly string[]): string | null {
  if (names.length === 0) return null;
  const list = names.map((n) => `{${n}}`).join(', ');
  return `Unknown placeholder${names.length > 1 ? 's' : ''}: ${list} — this won't be filled in and will be sent as-is.`;
}

/** Length and segment count of an SMS text; any character beyond plain ASCII makes it unicode. */
export function smsSegments(text: string): { length: number; segments: number; unicode: boolean } {
  // eslint-disable-next-line no-control-regex
  const unicode = /[^\u0000-\u007f]/.test(text);
  const single = unicode ? 70 : 160;
  const part = unicode ? 67 : 153;
  const length = text.length;
  const segments = length === 0 ? 0 : length <= single ? 1 : Math.ceil(length / part);
  return { length, segments, unicode };
}

export function smsCounterText(text: string): string {
  const { length, segments, unicode } = smsSegments(text);
  return `${length} chars · ${segments} SMS segment${segments === 1 ? '' : 's'}${unicode ? ' · unicode (shorter segments)' : ''}`;
}
