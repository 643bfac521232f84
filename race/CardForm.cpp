#include "CardForm.h"

namespace race {

CardForm::CardForm(CardKind kind) : m_kind(kind) {}
void CardForm::open(CardKind) {}
void CardForm::LoadAndShow() {}

} // namespace race
