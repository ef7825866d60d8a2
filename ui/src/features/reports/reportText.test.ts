import { describe, expect, it } from 'vitest';
import { barPercent, chartDays, csvCell, presetRange, rangeValid, reportCsv, reportFileName, type BusinessReport } from './reportText';

describe('csvCell', () => {
  const cases: Array<[string | number, string]> = [
    ['Screen repair', 'Screen repair'],
    ['Cable, USB-C', '"Cable, USB-C"'],
    ['12" monitor', '"12"" monitor"'],
    ['two\nlines', '"two\nlines"'],
    ['=HYPERLINK("http://x")', '"\'=HYPERLINK(""http://x"")"'],
    ['+1 555 0100', "'+1 555 0100"],
    ['-5% off', "'-5% off"],
    ['@SUM(A1)', "'@SUM(A1)"],
    ['\t=1+1', "'\t=1+1"],
    ['\r=1+1', '"\'\r=1+1"'],
    ['a=b', 'a=b'],
    [-12.5, '-12.5'],
    [0.1 + 0.2, '0.30000000000000004'],
    [1299, '1299'],
  ];
  it.each(cases)('%j → %j', (cell, want) => expect(csvCell(cell)).toBe(want));
});

describe('ranges', () => {
  const custom = { from: '2024-05-01', to: '2024-05-07' };
  it.each([
    ['today', '2026-03-01', '2026-03-01'],
    ['7d', '2026-02-23', '2026-03-01'],
    ['month', '2026-03-01', '2026-03-01'], // on the 1st this month is today
    ['30d', '2026-01-31', '2026-03-01'],
    ['custom', '2024-05-01', '2024-05-07'],
  ] as const)('%s', (key, from, to) => expect(presetRange(key, new Date(2026, 2, 1, 15), custom)).toEqual({ from, to }));

  it.each([
    [{ from: '2024-05-01', to: '2024-05-07' }, true],
    [{ from: '2024-05-07', to: '2024-05-07' }, true],
    [{ from: '2024-05-08', to: '2024-05-07' }, false],
    [{ from: '', to: '2024-05-07' }, false],
  ])('%j valid: %s', (r, want) => expect(rangeValid(r)).toBe(want));
});

describe('the chart', () => {
  const sales = [
    { date: '2026-03-03', total: 50, count: 2 },
    { date: '2026-03-08', total: 20, count: 1 },
  ];
  it('fills the days without sales of a short range', () => {
    const days = chartDays('2026-03-01', '2026-03-10', sales);
    expect(days).toHaveLength(10);
    expect(days.filter((d) => d.total === 0)).toHaveLength(8);
    expect(days[2]).toEqual(sales[0]);
    expect(days.map((d) => d.date.slice(-2))).toEqual(['01', '02', '03', '04', '05', '06', '07', '08', '09', '10']);
  });

  it('crosses month ends and daylight-saving changes day by day', () => {
    expect(chartDays('2026-03-28', '2026-04-02', []).map((d) => d.date)).toEqual([
      '2026-03-28', '2026-03-29', '2026-03-30', '2026-03-31', '2026-04-01', '2026-04-02',
    ]);
  });

  it('shows only days with sales beyond 92 days', () => {
    expect(chartDays('2026-01-01', '2026-04-30', sales)).toEqual(sales);
    expect(chartDays('2026-01-01', '2026-04-02', sales)).toHaveLength(92);
  });

  it('scales bars to the best day, and to 1 when every total is 0', () => {
    expect(barPercent(25, sales)).toBe(50);
    expect(barPercent(0, [{ date: 'x', total: 0, count: 0 }])).toBe(0);
    expect(barPercent(0.5, [{ date: 'x', total: 0.5, count: 1 }])).toBe(50);
  });
});

it('writes the report as lines of cells with no line break at the end', () => {
  const report: BusinessReport = {
    sales: { total: 60.6, count: 3, tax: 10.1, discount: 0, average: 20.2, cogs: 12, profit: 38.5 },
    by_day: [{ date: '2024-05-02', total: 60.6, count: 3 }],
    top_products: [{ description: 'Cable, USB-C', qty: 2, revenue: 19.98, product_id: 4 }],
    repairs: { opened: 4, closed: 1, open_now: 7 },
    employees: [{ name: 'Unassigned', count: 3, total: 60.6, employee_id: null }],
    inventory: { cost_value: 100, retail_value: 250.5, low_stock: 2 },
  };
  const csv = reportCsv(report, 'custom', '2024-05-01', '2024-05-07');
  expect(csv.split('\n')).toEqual([
    'Corvane — Report',
    'Range,Custom,2024-05-01,2024-05-07',
    '',
    'Summary',
    'Sales total,60.6',
    'Transactions,3',
    'Average sale,20.2',
    'Gross profit,38.5',
    'Cost of goods sold,12',
    'Tax collected,10.1',
    'Discounts given,0',
    'Repairs opened,4',
    'Repairs closed,1',
    'Open now,7',
    '',
    'Sales by day,Date,Total,Count',
    ',2024-05-02,60.6,3',
    '',
    'Top sellers,Item,Qty,Revenue',
    ',"Cable, USB-C",2,19.98',
    '',
    'Sales by staff,Name,Sales,Total',
    ',Unassigned,3,60.6',
    '',
    'Inventory',
    'Stock at cost,100',
    'Stock at retail,250.5',
    'Low stock items,2',
  ]);
  expect(csv.endsWith('\n')).toBe(false);
  expect(reportFileName('2024-05-01', '2024-05-07')).toBe('corvane-report_2024-05-01_2024-05-07.csv');
});
