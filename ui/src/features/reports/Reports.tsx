import { useEffect, useId, useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import BadgePercent from 'lucide-react/icons/badge-percent';
import CircleCheck from 'lucide-react/icons/circle-check';
import Coins from 'lucide-react/icons/coins';
import Download from 'lucide-react/icons/download';
import Landmark from 'lucide-react/icons/landmark';
import Printer from 'lucide-react/icons/printer';
import Receipt from 'lucide-react/icons/receipt';
import TrendingUp from 'lucide-react/icons/trending-up';
import Wallet from 'lucide-react/icons/wallet';
import Wrench from 'lucide-react/icons/wrench';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { Card, CardContent, CardHeader, CardTitle } from '../../components/Card';
import { Input, Label } from '../../components/fields';
import { PageHeader } from '../../components/PageHeader';
import { StatTile } from '../../components/StatTile';
import { api } from '../../lib/api';
import { addDays, toLocalDateText } from '../../lib/dates';
import { cx } from '../../lib/cx';
import { formatMoney } from '../../lib/format';
import printPage from '../../lib/print';
import { toast } from '../../lib/toast';
import {
  barPercent,
  chartDays,
  PRESETS,
  presetLabel,
  presetRange,
  rangeValid,
  reportCsv,
  reportFileName,
  type BusinessReport,
  type PresetKey,
} from './reportText';
import './reports.css';

function download(name: string, text: string) {
  const url = URL.createObjectURL(new Blob([text], { type: 'text/csv;charset=utf-8' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

export function Reports() {
  const { settings } = useApp();
  const navigate = useNavigate();
  const id = useId();
  const [today] = useState(() => new Date());
  const [preset, setPreset] = useState<PresetKey>('month');
  const [custom, setCustom] = useState(() => ({ from: toLocalDateText(addDays(today, -6)), to: toLocalDateText(today) }));
  const [report, setReport] = useState<BusinessReport | null>(null);
  const latest = useRef(0);

  const range = presetRange(preset, today, custom);
  const valid = rangeValid(range);
  const money = (n: number) => formatMoney(n, settings.currency_symbol);

  useEffect(() => {
    if (!valid) return;
    const request = ++latest.current;
    api.businessReport<BusinessReport>(range.from, range.to).then(
      (r) => request === latest.current && setReport(r),
      (e) => request === latest.current && toast.error(String(e)),
    );
  }, [range.from, range.to, valid]);

  const exportCsv = () => {
    if (!report) return;
    download(reportFileName(range.from, range.to), reportCsv(report, preset, range.from, range.to));
  };

  const days = report ? chartDays(range.from, range.to, report.by_day) : [];

  return (
    <div className="page reports-page">
      <PageHeader
        title="Reports"
        subtitle={`${presetLabel(preset)} · ${range.from} → ${range.to}`}
        action={
          <div className="button-row no-print">
            <Button variant="secondary" aria-label="Print report" onClick={() => void printPage()}>
              <Printer size={18} aria-hidden /> Print
            </Button>
            <Button variant="secondary" aria-label="Export report as CSV" onClick={exportCsv}>
              <Download size={18} aria-hidden /> Export
            </Button>
          </div>
        }
      />
      <div className="chip-row no-print">
        {PRESETS.map(([key, label]) => (
          <button
            key={key}
            type="button"
            className={cx('chip', preset === key && 'is-selected')}
            aria-pressed={preset === key}
            onClick={() => setPreset(key)}
          >
            {label}
          </button>
        ))}
      </div>
      {preset === 'custom' ? (
        <div className="report-custom no-print">
          <div className="field">
            <Label htmlFor={`${id}-from`}>From</Label>
            <Input
              id={`${id}-from`}
              type="date"
              max={custom.to || undefined}
              value={custom.from}
              onChange={(e) => setCustom((c) => ({ ...c, from: e.target.value }))}
            />
          </div>
          <div className="field">
            <Label htmlFor={`${id}-to`}>To</Label>
            <Input
              id={`${id}-to`}
              type="date"
              min={custom.from || undefined}
              value={custom.to}
              onChange={(e) => setCustom((c) => ({ ...c, to: e.target.value }))}
            />
          </div>
          {!valid ? <p className="danger small report-range-warning">Pick a start date on or before the end date.</p> : null}
        </div>
      ) : null}

      {!report ? (
        <p className="muted">Loading…</p>
      ) : (
        <div className="stack report-body">
          <div className="report-tiles">
            <StatTile icon={Wallet} label="Sales" value={money(report.sales.total)} />
            <StatTile
              icon={Receipt}
              tone="neutral"
              label={`Transactions · avg ${money(report.sales.average)}`}
              value={report.sales.count}
            />
            <StatTile icon={Wrench} tone="warning" label="Repairs opened" value={report.repairs.opened} />
            <StatTile
              icon={CircleCheck}
              tone="success"
              label={`Repairs closed · ${report.repairs.open_now} open now`}
              value={report.repairs.closed}
            />
          </div>
          <div className="report-tiles">
            <StatTile icon={TrendingUp} tone="success" label="Gross profit" value={money(report.sales.profit)} />
            <StatTile icon={Coins} tone="neutral" label="Cost of goods" value={money(report.sales.cogs)} />
            <StatTile icon={Landmark} tone="primary" label={`${settings.tax_label} collected`} value={money(report.sales.tax)} />
            <StatTile icon={BadgePercent} tone="danger" label="Discounts given" value={money(report.sales.discount)} />
          </div>

          <Card>
            <CardHeader>
              <CardTitle>Sales by day</CardTitle>
            </CardHeader>
            <CardContent>
              {report.by_day.length === 0 ? (
                <p className="muted">No sales in this period.</p>
              ) : (
                <div className="bar-chart" role="img" aria-label="Sales by day">
                  {days.map((d) => (
                    <div key={d.date} className="bar-slot" title={`${d.date}: ${money(d.total)} (${d.count})`}>
                      <div className="bar-track">
                        <div className="bar" style={{ height: `max(2px, ${barPercent(d.total, days)}%)` }} />
                      </div>
                      <span className="bar-label">{d.date.slice(-2)}</span>
                    </div>
                  ))}
                </div>
              )}
            </CardContent>
          </Card>

          <div className="report-pair">
            <Card>
              <CardHeader>
                <CardTitle>Top sellers</CardTitle>
              </CardHeader>
              <CardContent>
                {report.top_products.length === 0 ? (
                  <p className="muted">No sales yet.</p>
                ) : (
                  <ul className="report-list">
                    {report.top_products.map((p) => (
                      <li key={p.description}>
                        <button
                          type="button"
                          className="report-row"
                          title={`Find “${p.description}” in inventory`}
                          onClick={() => navigate(`/inventory?q=${encodeURIComponent(p.description)}`)}
                        >
                          <span className="report-name link-text">{p.description}</span>
                          <span className="muted nowrap">×{p.qty}</span>
                          <span className="report-amount">{money(p.revenue)}</span>
                        </button>
                      </li>
                    ))}
                  </ul>
                )}
              </CardContent>
            </Card>
            <Card>
              <CardHeader>
                <CardTitle>Sales by staff</CardTitle>
              </CardHeader>
              <CardContent>
                {report.employees.length === 0 ? (
                  <p className="muted">No sales yet.</p>
                ) : (
                  <ul className="report-list">
                    {report.employees.map((e) => {
                      const cells = (
                        <>
                          <span className={cx('report-name', e.employee_id !== null && 'link-text')}>{e.name}</span>
                          <span className="muted nowrap">{e.count} sales</span>
                          <span className="report-amount">{money(e.total)}</span>
                        </>
                      );
                      return (
                        <li key={e.employee_id ?? 'unassigned'}>
                          {e.employee_id !== null ? (
                            <button
                              type="button"
                              className="report-row"
                              title={`Manage ${e.name}`}
                              onClick={() => navigate('/settings?section=staff')}
                            >
                              {cells}
                            </button>
                          ) : (
                            <div className="report-row">{cells}</div>
                          )}
                        </li>
                      );
                    })}
                  </ul>
                )}
              </CardContent>
            </Card>
          </div>

          <Card>
            <CardHeader>
              <CardTitle>Inventory</CardTitle>
            </CardHeader>
            <CardContent className="report-inventory">
              <div>
                <div className="stat-value">{money(report.inventory.cost_value)}</div>
                <div className="muted stat-label">Stock at cost</div>
              </div>
              <div>
                <div className="stat-value">{money(report.inventory.retail_value)}</div>
                <div className="muted stat-label">Stock at retail</div>
              </div>
              <div>
                <div className="stat-value warning-text">{report.inventory.low_stock}</div>
                <div className="muted stat-label">Low stock items</div>
              </div>
            </CardContent>
          </Card>
        </div>
      )}
    </div>
  );
}
