// Puts the global background scheduler behind the SDK object: the image engine's jobs (file loads
// into the page stack, restores of stored documents), the store's auto-fill matcher and the
// scheduler service the start-up and the page loads call (its page analyses are queued here; the
// analysis jobs themselves are registered by RegisterDocumentAnalysis).
#pragma once

// Registers the image engine's jobs and the auto-fill matcher once per process (a worker may be running one) and the
// scheduler service; safe to call again while no flat function runs.
void RegisterBackgroundScheduler();
