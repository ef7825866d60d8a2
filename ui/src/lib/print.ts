// Printable pages hand themselves to the web view's print dialog. On this platform the dialog is
// the only path: the back end's native_print exists only for macOS.
export default function printPage(): Promise<void> {
  window.print();
  return Promise.resolve();
}
