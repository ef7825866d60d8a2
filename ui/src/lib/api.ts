import { invoke } from './bridge';
import type { Bootstrap, Employee, NewEmployee, SearchHit, ShopSettings } from './types';

// One function per back-end command. Parameters are positional and travel under the argument key
// of the same name; an optional one left out (or null) is sent as null so the back end sees it as
// not given. Record types that the shell itself does not read are left to the caller (`T`).

type Id = number;
type Opt<T> = T | null | undefined;

const opt = <T>(value: Opt<T>): T | null => (value === undefined ? null : value);
const send = <T>(command: string, args: Record<string, unknown> = {}) => invoke<T>(command, args);

export const api = {
  // Staff, settings, sign-in, audit and backups.
  bootstrap: () => send<Bootstrap>('app_bootstrap'),
  getSettings: () => send<ShopSettings>('get_settings'),
  saveSettings: (settings: ShopSettings) => send<null>('save_settings', { settings }),
  listEmployees: () => send<Employee[]>('list_employees'),
  createEmployee: (input: NewEmployee) => send<Id>('create_employee', { input }),
  updateEmployee: (id: Id, name: string, role: string) => send<null>('update_employee', { id, name, role }),
  setEmployeeActive: (id: Id, active: boolean) => send<null>('set_employee_active', { id, active }),
  setEmployeePermissions: (id: Id, permissions: unknown) =>
    send<null>('set_employee_permissions', { id, permissions }),
  setEmployeePassword: (id: Id, password: string) => send<null>('set_employee_password', { id, password }),
  signInEmployee: (id: Id, password?: string | null) =>
    send<Employee>('sign_in_employee', { id, password: opt(password) }),
  signOut: () => send<null>('sign_out'),
  setEmployeeAvatar: (id: Id, avatar: string) => send<null>('set_employee_avatar', { id, avatar }),
  deleteEmployee: (id: Id) => send<null>('delete_employee', { id }),
  unlockEmployee: (id: Id) => send<null>('unlock_employee', { id }),
  listLoginEvents: <T = unknown>(limit?: number | null) => send<T>('list_login_events', { limit: opt(limit) }),
  listAudit: <T = unknown>(limit?: number | null) => send<T>('list_audit', { limit: opt(limit) }),
  backupDatabase: <T = unknown>(passphrase: string) => send<T>('backup_database', { passphrase }),
  listBackups: <T = unknown>() => send<T>('list_backups'),
  restoreDatabase: <T = unknown>(path: string, passphrase: string) =>
    send<T>('restore_database', { path, passphrase }),

  // Customers, item types and assets.
  seedTradePreset: (preset: string) => send<null>('seed_trade_preset', { preset }),
  listCustomers: <T = unknown>(query?: string | null) => send<T>('list_customers', { query: opt(query) }),
  getCustomer: <T = unknown>(id: Id) => send<T>('get_customer', { id }),
  createCustomer: <T = unknown>(input: unknown) => send<T>('create_customer', { input }),
  deleteCustomer: <T = unknown>(id: Id) => send<T>('delete_customer', { id }),
  mergeCustomers: <T = unknown>(targetId: Id, sourceId: Id) => send<T>('merge_customers', { targetId, sourceId }),
  updateCustomer: <T = unknown>(id: Id, input: unknown) => send<T>('update_customer', { id, input }),
  listAssetTypes: <T = unknown>() => send<T>('list_asset_types'),
  listAssetTypesAdmin: <T = unknown>() => send<T>('list_asset_types_admin'),
  createAssetType: <T = unknown>(label: string) => send<T>('create_asset_type', { label }),
  renameAssetType: <T = unknown>(id: Id, label: string) => send<T>('rename_asset_type', { id, label }),
  setAssetTypeActive: <T = unknown>(id: Id, active: boolean) => send<T>('set_asset_type_active', { id, active }),
  deleteAssetType: <T = unknown>(id: Id) => send<T>('delete_asset_type', { id }),
  addAssetField: <T = unknown>(assetTypeId: Id, label: string, fieldType: string, options: unknown, required: boolean) =>
    send<T>('add_asset_field', { assetTypeId, label, fieldType, options, required }),
  updateAssetField: <T = unknown>(id: Id, label: string, fieldType: string, options: unknown, required: boolean) =>
    send<T>('update_asset_field', { id, label, fieldType, options, required }),
  deleteAssetField: <T = unknown>(id: Id) => send<T>('delete_asset_field', { id }),
  listCustomerAssets: <T = unknown>(customerId: Id) => send<T>('list_customer_assets', { customerId }),
  getAsset: <T = unknown>(id: Id) => send<T>('get_asset', { id }),
  createAsset: <T = unknown>(input: unknown) => send<T>('create_asset', { input }),

  // Repair tickets, signatures and attachments.
  addSignature: <T = unknown>(ticketId: Id, kind: string, signerName: string, terms: string, image: string) =>
    send<T>('add_signature', { ticketId, kind, signerName, terms, image }),
  listSignatures: <T = unknown>(ticketId: Id) => send<T>('list_signatures', { ticketId }),
  deleteSignature: <T = unknown>(id: Id) => send<T>('delete_signature', { id }),
  getSignatureTerms: <T = unknown>() => send<T>('get_signature_terms'),
  saveSignatureTerms: <T = unknown>(terms: unknown) => send<T>('save_signature_terms', { terms }),
  listCustomerTickets: <T = unknown>(customerId: Id) => send<T>('list_customer_tickets', { customerId }),
  listTicketStatuses: <T = unknown>() => send<T>('list_ticket_statuses'),
  listTickets: <T = unknown>(filter?: string | null, search?: string | null) =>
    send<T>('list_tickets', { filter: opt(filter), search: opt(search) }),
  getTicket: <T = unknown>(id: Id) => send<T>('get_ticket', { id }),
  createTicket: (input: unknown) => send<Id>('create_ticket', { input }),
  updateTicket: <T = unknown>(id: Id, edit: unknown) => send<T>('update_ticket', { id, edit }),
  deleteTicket: <T = unknown>(id: Id) => send<T>('delete_ticket', { id }),
  setTicketStatus: <T = unknown>(ticketId: Id, statusKey: string, employeeId?: Id | null) =>
    send<T>('set_ticket_status', { ticketId, statusKey, employeeId: opt(employeeId) }),
  addTicketNote: <T = unknown>(ticketId: Id, note: string, employeeId?: Id | null) =>
    send<T>('add_ticket_note', { ticketId, note, employeeId: opt(employeeId) }),
  dashboardCounts: <T = unknown>() => send<T>('dashboard_counts'),
  addAttachment: <T = unknown>(entityType: string, entityId: Id, data: string, caption?: string | null) =>
    send<T>('add_attachment', { entityType, entityId, data, caption: opt(caption) }),
  listAttachments: <T = unknown>(entityType: string, entityId: Id) =>
    send<T>('list_attachments', { entityType, entityId }),
  deleteAttachment: <T = unknown>(id: Id) => send<T>('delete_attachment', { id }),

  // Inventory and purchasing.
  listProducts: <T = unknown>(
    query?: string | null,
    lowStockOnly?: boolean | null,
    includeArchived?: boolean | null,
    category?: string | null,
  ) =>
    send<T>('list_products', {
      query: opt(query),
      lowStockOnly: lowStockOnly ?? false,
      includeArchived: includeArchived ?? false,
      category: opt(category),
    }),
  listProductCategories: () => send<string[]>('list_product_categories'),
  setProductArchived: <T = unknown>(id: Id, archived: boolean) => send<T>('set_product_archived', { id, archived }),
  getProduct: <T = unknown>(id: Id) => send<T>('get_product', { id }),
  createProduct: <T = unknown>(input: unknown) => send<T>('create_product', { input }),
  updateProduct: <T = unknown>(id: Id, input: unknown) => send<T>('update_product', { id, input }),
  adjustStock: <T = unknown>(productId: Id, delta: number, reason: string, note?: string | null, employeeId?: Id | null) =>
    send<T>('adjust_stock', { productId, delta, reason, note: opt(note), employeeId: opt(employeeId) }),
  lowStockCount: () => send<number>('low_stock_count'),
  listSuppliers: <T = unknown>() => send<T>('list_suppliers'),
  createSupplier: <T = unknown>(input: unknown) => send<T>('create_supplier', { input }),
  updateSupplier: <T = unknown>(id: Id, input: unknown) => send<T>('update_supplier', { id, input }),
  deleteSupplier: <T = unknown>(id: Id) => send<T>('delete_supplier', { id }),
  createPurchaseOrder: <T = unknown>(po: unknown) => send<T>('create_purchase_order', { po }),
  updatePurchaseOrder: <T = unknown>(id: Id, po: unknown) => send<T>('update_purchase_order', { id, po }),
  listPurchaseOrders: <T = unknown>(status?: string | null) => send<T>('list_purchase_orders', { status: opt(status) }),
  getPurchaseOrder: <T = unknown>(id: Id) => send<T>('get_purchase_order', { id }),
  setPurchaseOrderStatus: <T = unknown>(id: Id, status: string) => send<T>('set_purchase_order_status', { id, status }),
  cancelPurchaseOrder: <T = unknown>(id: Id) => send<T>('cancel_purchase_order', { id }),
  deletePurchaseOrder: <T = unknown>(id: Id) => send<T>('delete_purchase_order', { id }),
  receivePurchaseOrder: <T = unknown>(id: Id, employeeId?: Id | null) =>
    send<T>('receive_purchase_order', { id, employeeId: opt(employeeId) }),
  receivePurchaseOrderItems: <T = unknown>(id: Id, lines: unknown[], employeeId?: Id | null) =>
    send<T>('receive_purchase_order_items', { id, lines, employeeId: opt(employeeId) }),

  // Point of sale, card payments, quotes and invoices, job templates.
  getPaymentConfig: <T = unknown>() => send<T>('get_payment_config'),
  paymentEnabled: () => send<boolean>('payment_enabled'),
  savePaymentConfig: <T = unknown>(config: unknown) => send<T>('save_payment_config', { config }),
  testPaymentKey: <T = unknown>() => send<T>('test_payment_key'),
  createCheckout: <T = unknown>(amount: number, currency: string, description: string, reference: string) =>
    send<T>('create_checkout', { amount, currency, description, reference }),
  checkPayment: <T = unknown>(sessionId: string) => send<T>('check_payment', { sessionId }),
  listPayments: <T = unknown>(limit?: number | null) => send<T>('list_payments', { limit: opt(limit) }),
  sendPaymentLink: <T = unknown>(channel: string, recipient: string, url: string) =>
    send<T>('send_payment_link', { channel, recipient, url }),
  createSale: <T = unknown>(sale: unknown) => send<T>('create_sale', { sale }),
  listSales: <T = unknown>(limit?: number | null) => send<T>('list_sales', { limit: limit ?? 100 }),
  getSale: <T = unknown>(id: Id) => send<T>('get_sale', { id }),
  salesToday: <T = unknown>() => send<T>('sales_today'),
  voidSale: <T = unknown>(saleId: Id, employeeId?: Id | null) =>
    send<T>('void_sale', { saleId, employeeId: opt(employeeId) }),
  createDocument: <T = unknown>(doc: unknown) => send<T>('create_document', { doc }),
  updateDocument: <T = unknown>(id: Id, doc: unknown) => send<T>('update_document', { id, doc }),
  listDocuments: <T = unknown>(kind: string, status?: string | null) =>
    send<T>('list_documents', { kind, status: opt(status) }),
  getDocument: <T = unknown>(id: Id) => send<T>('get_document', { id }),
  setDocumentStatus: <T = unknown>(id: Id, status: string) => send<T>('set_document_status', { id, status }),
  deleteDocument: <T = unknown>(id: Id) => send<T>('delete_document', { id }),
  convertQuoteToInvoice: <T = unknown>(quoteId: Id) => send<T>('convert_quote_to_invoice', { quoteId }),
  documentToTicket: <T = unknown>(documentId: Id, createdBy?: Id | null) =>
    send<T>('document_to_ticket', { documentId, createdBy: opt(createdBy) }),
  recordDocumentPayment: <T = unknown>(documentId: Id, method: string, amount: number) =>
    send<T>('record_document_payment', { documentId, method, amount }),
  reconcileDocumentPayments: (documentId: Id) => send<number>('reconcile_document_payments', { documentId }),
  listTemplates: <T = unknown>() => send<T>('list_templates'),
  getTemplate: <T = unknown>(id: Id) => send<T>('get_template', { id }),
  createTemplate: <T = unknown>(input: unknown) => send<T>('create_template', { input }),
  updateTemplate: <T = unknown>(id: Id, input: unknown) => send<T>('update_template', { id, input }),
  deleteTemplate: <T = unknown>(id: Id) => send<T>('delete_template', { id }),
  lineItemSuggestions: <T = unknown>(query: string, limit?: number | null) =>
    send<T>('line_item_suggestions', { query, limit: limit ?? 8 }),

  // Appointments, service reminders and customer messages.
  getNotifyConfig: <T = unknown>() => send<T>('get_notify_config'),
  notifyChannels: <T = unknown>() => send<T>('notify_channels'),
  saveNotifyConfig: <T = unknown>(config: unknown) => send<T>('save_notify_config', { config }),
  getNotifyTemplates: <T = unknown>() => send<T>('get_notify_templates'),
  saveNotifyTemplates: <T = unknown>(templates: unknown) => send<T>('save_notify_templates', { templates }),
  notifyTicket: <T = unknown>(ticketId: Id, channel: string, event: string) =>
    send<T>('notify_ticket', { ticketId, channel, event }),
  listMessages: <T = unknown>(ticketId?: Id | null, limit?: number | null) =>
    send<T>('list_messages', { ticketId: opt(ticketId), limit: opt(limit) }),
  sendTestNotification: <T = unknown>(channel: string, recipient: string) =>
    send<T>('send_test_notification', { channel, recipient }),
  listAppointments: <T = unknown>(from: string, to: string) => send<T>('list_appointments', { from, to }),
  getAppointment: <T = unknown>(id: Id) => send<T>('get_appointment', { id }),
  appointmentConflicts: <T = unknown>(employeeId: Id, startAt: string, endAt: string, excludeId?: Id | null) =>
    send<T>('appointment_conflicts', { employeeId, startAt, endAt, excludeId: opt(excludeId) }),
  createAppointment: <T = unknown>(input: unknown) => send<T>('create_appointment', { input }),
  updateAppointment: <T = unknown>(id: Id, input: unknown) => send<T>('update_appointment', { id, input }),
  setAppointmentStatus: <T = unknown>(id: Id, status: string) => send<T>('set_appointment_status', { id, status }),
  deleteAppointment: <T = unknown>(id: Id) => send<T>('delete_appointment', { id }),
  appointmentToTicket: <T = unknown>(appointmentId: Id, createdBy?: Id | null) =>
    send<T>('appointment_to_ticket', { appointmentId, createdBy: opt(createdBy) }),
  updateReminder: <T = unknown>(id: Id, input: unknown) => send<T>('update_reminder', { id, input }),
  createReminder: <T = unknown>(input: unknown) => send<T>('create_reminder', { input }),
  listOpenReminders: <T = unknown>() => send<T>('list_open_reminders'),
  listCustomerReminders: <T = unknown>(customerId: Id) => send<T>('list_customer_reminders', { customerId }),
  remindersDueCount: () => send<number>('reminders_due_count'),
  setReminderStatus: <T = unknown>(id: Id, status: string) => send<T>('set_reminder_status', { id, status }),
  deleteReminder: <T = unknown>(id: Id) => send<T>('delete_reminder', { id }),

  // Reports, search and import.
  importCustomers: <T = unknown>(rows: unknown[]) => send<T>('import_customers', { rows }),
  importProducts: <T = unknown>(rows: unknown[]) => send<T>('import_products', { rows }),
  importSuppliers: <T = unknown>(rows: unknown[]) => send<T>('import_suppliers', { rows }),
  importAssets: <T = unknown>(rows: unknown[]) => send<T>('import_assets', { rows }),
  search: (query: string, limit?: number | null) => send<SearchHit[]>('search', { query, limit: opt(limit) }),
  seedSampleData: <T = unknown>() => send<T>('seed_sample_data'),
  businessReport: <T = unknown>(from: string, to: string) => send<T>('business_report', { from, to }),
};

export type Api = typeof api;
