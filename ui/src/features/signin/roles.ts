const ROLE_LABELS: Record<string, string> = {
  owner: 'Owner',
  manager: 'Manager',
  technician: 'Technician',
  cashier: 'Cashier',
};

/** The role's display label; an unknown role has none. */
export const roleLabel = (role: string): string =>
  Object.prototype.hasOwnProperty.call(ROLE_LABELS, role) ? ROLE_LABELS[role] : '';
