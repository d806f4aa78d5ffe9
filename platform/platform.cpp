// Placeholder until the platform code lands.
