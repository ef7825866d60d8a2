import { useEffect } from 'react';
import { useSearchParams } from 'react-router-dom';
import { PageHeader } from '../../components/PageHeader';
import { AppearanceSection } from './AppearanceSection';
import { DataBackupsSection } from './DataBackupsSection';
import { ItemTypesSection } from './ItemTypesSection';
import { ImportDataSection } from '../import/ImportDataSection';
import { NotificationSettings } from '../notifications/NotificationSettings';
import { PaymentSettings } from './PaymentSettings';
import { ShopDetailsSection } from './ShopDetailsSection';
import { SignatureTermsSection } from './SignatureTermsSection';
import { StaffSection } from './StaffSection';
import { TemplateSettings } from './TemplateSettings';
import { UpdatesSection } from './UpdatesSection';

// Cards of other areas (import, notifications, payments, templates) fill their wrappers when
// they are built; an empty wrapper takes no room.
export function Settings() {
  const [params] = useSearchParams();
  const section = params.get('section');
  useEffect(() => {
    if (!section) return;
    const timer = setTimeout(() => {
      document.getElementById(section)?.scrollIntoView({ behavior: 'smooth', block: 'start' });
    }, 80);
    return () => clearTimeout(timer);
  }, [section]);

  return (
    <div className="page settings-page">
      <PageHeader title="Settings" />
      <div className="settings-column">
        <section id="updates" className="settings-section">
          <UpdatesSection />
        </section>
        <section id="shop-details" className="settings-section">
          <ShopDetailsSection />
        </section>
        <section id="appearance" className="settings-section">
          <AppearanceSection />
        </section>
        <section id="staff" className="settings-section">
          <StaffSection />
        </section>
        <section id="import" className="settings-section">
          <ImportDataSection />
        </section>
        <section id="notifications" className="settings-section">
          <NotificationSettings />
        </section>
        <section id="signatures" className="settings-section">
          <SignatureTermsSection />
        </section>
        <section id="payments" className="settings-section">
          <PaymentSettings />
        </section>
        <section id="item-types" className="settings-section">
          <ItemTypesSection />
        </section>
        <section id="templates" className="settings-section">
          <TemplateSettings />
        </section>
        <section id="backups" className="settings-section">
          <DataBackupsSection />
        </section>
      </div>
    </div>
  );
}
