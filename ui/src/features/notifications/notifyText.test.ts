import { describe, expect, it } from 'vitest';
import { smsCounterText, smsSegments, unknownPlaceholders, unknownPlaceholderText } from './notifyText';

describe('smsSegments', () => {
  const cases: Array<[string, string, number, boolean]> = [
    ['empty', '', 0, false],
    ['160 plain', 'a'.repeat(160), 1, false],
    ['161 plain', 'a'.repeat(161), 2, false],
    ['306 plain', 'a'.repeat(306), 2, false],
    ['307 plain', 'a'.repeat(307), 3, false],
    ['70 with an accent', `é${'a'.repeat(69)}`, 1, true],
    ['71 with an accent', `é${'a'.repeat(70)}`, 2, true],
    ['135 with an accent', `é${'a'.repeat(134)}`, 3, true],
    ['a dash is not ASCII', 'Hi — there', 1, true],
  ];
  it.each(cases)('%s', (_name, text, segments, unicode) => {
    expect(smsSegments(text)).toEqual({ length: text.length, segments, unicode });
  });

  it('counts as the page does, an emoji as two', () => expect(smsSegments('😀').length).toBe(2));

  it.each([
    ['', '0 chars · 0 SMS segments'],
    ['hello', '5 chars · 1 SMS segment'],
    ['é', '1 chars · 1 SMS segment · unicode (shorter segments)'],
  ])('counter for %j', (text, want) => expect(smsCounterText(text)).toBe(want));
});

describe('unknownPlaceholders', () => {
  const t = (sms: string, email_subject = '', email_body = '') => ({ sms, email_subject, email_body });
  const cases: Array<[string, string, ReturnType<typeof t>, string[]]> = [
    ['a reminder does not fill {device}', 'reminder', t('Hi {customer}, bring your {device}'), ['device']],
    ['a received message does', 'received', t('Your {device} #{ticket} at {shop}'), []],
    ['a capital C is another name', 'ready', t('Hi {Customer}'), ['Customer']],
    ['repeats once, in order of sms, subject, body', 'ready', t('{b} {a}', '{a} {c}', '{b}'), ['b', 'a', 'c']],
    ['an unknown event allows the four', 'other', t('{customer}{shop}{device}{ticket}{x}'), ['x']],
    ['words with digits and underscores count; a lone brace does not', 'ready', t('{shop {first_name2} {}'), ['first_name2']],
  ];
  it.each(cases)('%s', (_name, event, template, want) => expect(unknownPlaceholders(event, template)).toEqual(want));

  it.each([
    [[], null],
    [['device'], "Unknown placeholder: {device} — this won't be filled in and will be sent as-is."],
    [['a', 'b'], "Unknown placeholders: {a}, {b} — this won't be filled in and will be sent as-is."],
  ])('warning for %j', (names, want) => expect(unknownPlaceholderText(names)).toBe(want));
});

