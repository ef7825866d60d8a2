import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, defaultSettings, render } from '../test/dom';
import { contactLine, ShopContact } from './ShopContact';

afterEach(cleanup);

describe('ShopContact', () => {
  const cases = [
    { what: 'phone only', over: { phone: '555 0100' }, want: '555 0100' },
    { what: 'all three', over: { phone: '1', email: 'a@b.c', website: 'x.io' }, want: '1  ·  a@b.c  ·  x.io' },
    { what: 'e-mail and website', over: { email: 'a@b.c', website: 'x.io' }, want: 'a@b.c  ·  x.io' },
    { what: 'nothing', over: {}, want: '' },
  ];
  it.each(cases)('contact line: $what', ({ over, want }) => expect(contactLine(defaultSettings(over))).toBe(want));

  it('renders nothing when nothing is set', async () => {
    const { container } = await render(<ShopContact settings={defaultSettings()} />);
    expect(container.innerHTML).toBe('');
  });

  it('keeps the address line breaks as text, then contact line and tax id', async () => {
    const settings = defaultSettings({ address: '1 High St\n<b>Town</b>', phone: '555', tax_id: 'GST 123' });
    const { container } = await render(<ShopContact settings={settings} />);
    const lines = [...container.querySelectorAll('.shop-contact > div')].map((d) => d.textContent);
    expect(lines).toEqual(['1 High St\n<b>Town</b>', '555', 'GST 123']);
    expect(container.querySelector('b')).toBeNull();
  });
});
