/*
 * Keeps the one registered rating form in a file-local pointer that setRatingForm and
 * RatingFormScope overwrite.
 */
#include "engine/base/ratingformport.h"

namespace {
RatingFormPort* g_ratingForm = nullptr;
}

void setRatingForm(RatingFormPort* form)
{
    g_ratingForm = form;
}

RatingFormPort* ratingForm()
{
    return g_ratingForm;
}

RatingFormScope::RatingFormScope(RatingFormPort* form) : m_previous(g_ratingForm)
{
    g_ratingForm = form;
}

// Restores the saved form, so nested scopes must end in reverse order.
RatingFormScope::~RatingFormScope()
{
    g_ratingForm = m_previous;
}

QString noRatingFormMessage()
{
    return QStringLiteral("The rating form is not open.");
}
