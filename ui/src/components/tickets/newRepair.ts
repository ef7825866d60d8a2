// What the new-repair dialog sends: the item (when a new one is booked in) and the ticket.

export interface RepairForm {
  mode: 'existing' | 'new';
  assetId: number | null;
  typeId: number | null;
  name: string;
  fields: Record<string, string>;
  fault: string;
  priority: string;
  technicianId: number | null;
  promised: string;
}

export const newAssetInput = (customerId: number, f: RepairForm) => ({
  customer_id: customerId,
  asset_type_id: f.typeId,
  name: f.name.trim(),
  fields: f.fields,
});

/** The item inputs that must be unchanged for a retry to reuse the item made by the failed try. */
export const assetKey = (f: RepairForm): string => JSON.stringify([f.typeId, f.name.trim(), f.fields]);

export const newTicketInput = (customerId: number, assetId: number | null, f: RepairForm, createdBy: number | null) => ({
  customer_id: customerId,
  asset_id: assetId,
  reported_fault: f.fault.trim() || null,
  priority: f.priority,
  assigned_employee_id: f.technicianId,
  promised_at: f.promised || null,
  created_by: createdBy,
});
