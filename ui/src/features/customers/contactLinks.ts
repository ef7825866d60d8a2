// Links that hand a customer's number or address to the desktop's phone, SMS or mail program.
// The stored text is percent-encoded, so an address such as "a@b?attach=…" stays one address and
// cannot add parameters to the mail program.

export const dialNumber = (phone: string): string => phone.replace(/[^\d+]/g, '');

export const telLink = (phone: string): string => `tel:${encodeURIComponent(dialNumber(phone))}`;
export const smsLink = (phone: string): string => `sms:${encodeURIComponent(dialNumber(phone))}`;
export const mailLink = (email: string): string => `mailto:${encodeURIComponent(email.trim())}`;
