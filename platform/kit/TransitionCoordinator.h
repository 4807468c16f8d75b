// The running transition of a navigation container: whether it is interactive and, once the
// interaction ended, whether it was cancelled. Screens register here to act only on a completed pop.
#pragma once

#include <functional>
#include <vector>

struct TransitionContext {
  bool interactive = false;
  bool cancelled = false;
  bool isInteractive() const { return interactive; }
  bool isCancelled() const { return cancelled; }
};

class TransitionCoordinator {
 public:
  using Callback = std::function<void(const TransitionContext&)>;

  explicit TransitionCoordinator(bool interactive) { m_context.interactive = interactive; }
  bool isInteractive() const { return m_context.interactive; }
  bool isCancelled() const { return m_context.cancelled; }

  // Called once when the user's interaction ends (finished or cancelled); interactive transitions only.
  void notifyWhenInteractionChanges(Callback callback) { m_interactionCallbacks.push_back(std::move(callback)); }
  // Called once when the transition has completed or was cancelled.
  void animateAlongsideCompletion(Callback completion) { m_completions.push_back(std::move(completion)); }

  // The container reports the end of the interaction and of the transition.
  void endInteraction(bool cancelled);
  void complete();

 private:
  TransitionContext m_context;
  std::vector<Callback> m_interactionCallbacks;
  std::vector<Callback> m_completions;
};
