import type { ReactNode } from 'react';
import { useNavigate } from 'react-router-dom';
import ArrowLeft from 'lucide-react/icons/arrow-left';
import Printer from 'lucide-react/icons/printer';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { ShopContact } from '../../components/ShopContact';
import printPage from '../../lib/print';

interface PrintSheetProps {
  /** What the sheet is, under the shop's name ("Repair Ticket", "QUOTE", …). */
  kind: ReactNode;
  kindClassName?: string;
  logoAlt?: string;
  number: number | string;
  /** Date lines under the number. */
  dates: ReactNode;
  children: ReactNode;
}

/** A printable sheet: the Back/Print toolbar, the shop header with the record's number, then the body. */
export function PrintSheet({ kind, kindClassName = 'sheet-kind', logoAlt = 'Shop logo', number, dates, children }: PrintSheetProps) {
  const navigate = useNavigate();
  const { settings } = useApp();
  return (
    <div className="print-page">
      <div className="sheet">
        <div className="print-toolbar no-print">
          <Button variant="ghost" onClick={() => navigate(-1)}>
            <ArrowLeft size={16} aria-hidden /> Back
          </Button>
          <Button onClick={() => void printPage()}>
            <Printer size={16} aria-hidden /> Print
          </Button>
        </div>
        <header className="sheet-header">
          <div>
            {settings.logo ? <img className="sheet-logo" src={settings.logo} alt={logoAlt} /> : null}
            <h1 className="sheet-shop">{settings.shop_name}</h1>
            <ShopContact settings={settings} />
            <div className={kindClassName}>{kind}</div>
          </div>
          <div className="sheet-number-block">
            <div className="sheet-number">#{number}</div>
            {dates}
          </div>
        </header>
        {children}
      </div>
    </div>
  );
}
