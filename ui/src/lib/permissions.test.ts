import { describe, expect, it } from 'vitest';
import { employee } from '../test/dom';
import { areaForPath, canDoAction, canUseArea } from './permissions';

const tech = (permissions: unknown) => employee({ role: 'technician', permissions });

describe('canUseArea', () => {
  const cases = [
    { what: 'no area needed', emp: null, area: null, want: true },
    { what: 'nobody signed in', emp: null, area: 'repairs', want: false },
    { what: 'owner with a denial', emp: employee({ permissions: { repairs: false } }), area: 'repairs', want: true },
    { what: 'technician, no key', emp: tech({}), area: 'repairs', want: true },
    { what: 'technician, true', emp: tech({ repairs: true }), area: 'repairs', want: true },
    { what: 'technician, false', emp: tech({ repairs: false }), area: 'repairs', want: false },
    { what: 'technician, other area false', emp: tech({ inventory: false }), area: 'repairs', want: true },
    { what: 'the number 0 is not false', emp: tech({ repairs: 0 }), area: 'repairs', want: true },
    { what: 'the text "false" is not false', emp: tech({ repairs: 'false' }), area: 'repairs', want: true },
    { what: 'permissions not an object', emp: tech(false), area: 'repairs', want: true },
    { what: 'permissions null', emp: tech(null), area: 'settings', want: true },
    { what: 'manager, settings false', emp: employee({ role: 'manager', permissions: { settings: false } }), area: 'settings', want: false },
  ];
  it.each(cases)('$what', ({ emp, area, want }) => expect(canUseArea(emp, area)).toBe(want));
});

describe('canDoAction', () => {
  const cases = [
    { what: 'nobody signed in', emp: null, action: 'delete', want: false },
    { what: 'owner', emp: employee({ permissions: { 'action.delete': false } }), action: 'delete', want: true },
    { what: 'cashier, no key', emp: employee({ role: 'cashier' }), action: 'discount', want: true },
    { what: 'cashier, action false', emp: employee({ role: 'cashier', permissions: { 'action.discount': false } }), action: 'discount', want: false },
    { what: 'the bare name does not deny', emp: tech({ void_refund: false }), action: 'void_refund', want: true },
  ];
  it.each(cases)('$what', ({ emp, action, want }) => expect(canDoAction(emp, action)).toBe(want));
});

describe('areaForPath', () => {
  const cases: Array<[string, string | null]> = [
    ['/', null],
    ['/logging', null],
    ['/tickets', 'repairs'],
    ['/tickets/12/print', 'repairs'],
    ['/customers/3', 'customers'],
    ['/inventory', 'inventory'],
    ['/purchase-orders/7', 'inventory'],
    ['/pos', 'pos'],
    ['/sales', 'pos'],
    ['/sales/4/receipt', 'pos'],
    ['/quotes/1', 'quotes'],
    ['/invoices', 'invoices'],
    ['/calendar', 'appointments'],
    ['/reports', 'reports'],
    ['/settings', 'settings'],
    ['/labels', null],
    ['/documents/1/print', null],
  ];
  it.each(cases)('%s → %s', (path, area) => expect(areaForPath(path)).toBe(area));
});
