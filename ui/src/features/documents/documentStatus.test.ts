import { describe, expect, it } from 'vitest';
import { documentStatus, filterLabel, STATUS_FILTERS } from './documentStatus';

describe('documentStatus', () => {
  const cases = [
    ['draft', 'Draft', 'neutral'],
    ['sent', 'Sent', 'primary'],
    ['accepted', 'Accepted', 'success'],
    ['declined', 'Declined', 'danger'],
    ['converted', 'Converted', 'primary'],
    ['expired', 'Expired', 'warning'],
    ['partial', 'Part-paid', 'warning'],
    ['paid', 'Paid', 'success'],
    ['void', 'Void', 'danger'],
    ['archived', 'archived', 'neutral'],
    ['toString', 'toString', 'neutral'],
    ['', '', 'neutral'],
  ];
  it.each(cases)('%s reads %s in the %s tone', (key, label, tone) => expect(documentStatus(key)).toEqual({ label, tone }));

  it('offers the filters of each kind with their labels', () => {
    expect(STATUS_FILTERS.quote.map(filterLabel)).toEqual(['All', 'Draft', 'Sent', 'Accepted', 'Converted']);
    expect(STATUS_FILTERS.invoice.map(filterLabel)).toEqual(['All', 'Draft', 'Sent', 'Part-paid', 'Paid']);
  });
});
