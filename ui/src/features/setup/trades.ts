// The trades offered at set-up; the key is stored as the shop's trade and seeds its item types.
export const TRADES = [
  { key: 'computer', label: 'Computer / Phone', example: 'laptops, phones, tablets' },
  { key: 'footwear', label: 'Footwear', example: 'shoes, boots, bags' },
  { key: 'motorcycle', label: 'Motorcycle / Auto', example: 'bikes, scooters, cars' },
  { key: 'appliance', label: 'Appliance', example: 'whiteware, small appliances' },
  { key: 'watch', label: 'Watch / Jewellery', example: 'watches, clocks, jewellery' },
  { key: 'generic', label: 'Other / General', example: 'anything else' },
] as const;
