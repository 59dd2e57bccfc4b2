#pragma once

// Whether a customer receipt ends with the drawer pulse. A new sale's receipt
// opens the drawer for its cash; a ticket printed again from the store
// (reprint, customer copy, delete ticket) takes no money and must not, since
// an opening without a sale leaves no record.
enum class DrawerPulse { open, none };
