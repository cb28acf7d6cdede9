// Keeps the backend library non-empty on every configuration.
