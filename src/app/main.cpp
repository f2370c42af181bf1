// The application file's entry point (placeholder until the host contract lands).
