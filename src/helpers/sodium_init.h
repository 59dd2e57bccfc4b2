#pragma once

// Makes sure libsodium is initialised once for the process.
void ensureSodium();
