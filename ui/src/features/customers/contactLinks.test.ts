import { describe, expect, it } from 'vitest';
import { mailLink, smsLink, telLink } from './contactLinks';

describe('contact links', () => {
  it('keeps the plus sign and the digits of a phone number', () => {
    expect(telLink('+1 (555) 201-3344')).toBe('tel:%2B15552013344');
    expect(smsLink('+1 (555) 201-3344')).toBe('sms:%2B15552013344');
  });
  it.each([
    ['ann@example.com', 'mailto:ann%40example.com'],
    ['a@b?attach=/etc/passwd', 'mailto:a%40b%3Fattach%3D%2Fetc%2Fpasswd'],
    ['a@b&cc=c@d', 'mailto:a%40b%26cc%3Dc%40d'],
  ])('mail link of %s adds no parameters', (email, href) => expect(mailLink(email)).toBe(href));
});
