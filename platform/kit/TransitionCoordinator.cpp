/*
 * Runs each registered batch of callbacks once, at the end of the interaction and again at the end
 * of the transition.
 */
#include "platform/kit/TransitionCoordinator.h"

void TransitionCoordinator::endInteraction(bool cancelled) {
  m_context.cancelled = cancelled;
  // Moving the list out first means callbacks added during the loop wait for the next call.
  auto callbacks = std::move(m_interactionCallbacks);
  m_interactionCallbacks.clear();
  for (auto& callback : callbacks) callback(m_context);
}

void TransitionCoordinator::complete() {
  auto completions = std::move(m_completions);
  m_completions.clear();
  for (auto& completion : completions) completion(m_context);
}
