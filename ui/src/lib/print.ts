import { invoke } from './bridge';

// Printable pages hand themselves to the web view's print dialog. Only a Mac has a native print
// path in the back end; everywhere else the dialog is the only path.

function platformName(): string {
  const nav = navigator as Navigator & { userAgentData?: { platform?: string } };
  return (nav.userAgentData?.platform || nav.platform || nav.userAgent || '').toLowerCase();
}

export default async function printPage(): Promise<void> {
  if (platformName().includes('mac')) {
    try {
      await invoke('native_print', {});
      return;
    } catch (e) {
      console.error('native_print failed, falling back to window.print()', e);
    }
  }
  window.print();
}
