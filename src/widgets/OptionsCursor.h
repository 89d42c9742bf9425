#ifndef OPTIONS_CURSOR_H
#define OPTIONS_CURSOR_H

// A bar of any width: a left end, a stretched middle and a right end, cut
// from one 3x2 sheet whose first row serves player 1 and second player 2.
// The option rows' underlines and the option screens' row cursors.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/Sprite.h"
#include "core/PlayerNumber.h"

class OptionsCursor: public ActorFrame
{
public:
	enum Element { cursor, underline };

	OptionsCursor();
	~OptionsCursor() override;

	// The graphic "<sClassName> cursor 3x2" or "... underline 3x2".
	void Load( const CStdString &sClassName, Element elem );
	void Set( PlayerNumber pn );
	void StopTweening();
	void BeginTweening( float fSeconds );
	// An odd width is widened by one so both halves are whole pixels.
	void SetBarWidth( int iWidth );

	const Sprite &GetLeft() const { return m_sprLeft; }
	const Sprite &GetMiddle() const { return m_sprMiddle; }
	const Sprite &GetRight() const { return m_sprRight; }

private:
	Sprite m_sprLeft, m_sprMiddle, m_sprRight;
};

#endif
