#ifndef ROLLING_NUMBERS_H
#define ROLLING_NUMBERS_H

// A text that shows a number running towards its target at a constant speed,
// arriving in "ApproachSeconds"; the text is formatted again each frame while
// the number moves.

#include "actors/BitmapText.h"

class RollingNumbers: public BitmapText
{
public:
	Actor *Copy() const override { return new RollingNumbers( *this ); }
	void Update( float fDeltaTime ) override;
	void PushSelf( lua_State *L ) override;
	void LoadFromNode( const CStdString &sDir, const XmlNode *pNode ) override;

	void SetTarget( float fTarget );
	void SetTargetNumber( float fTarget ) { SetTarget( fTarget ); }
	void RefreshText();
	void UpdateText() { RefreshText(); }
	void SetApproachSeconds( float f ) { m_fApproachSeconds = f; }
	// False, the format kept, unless it is literal text around one
	// floating-point conversion.
	bool SetFormat( const CStdString &sFormat );
	float GetCurrent() const { return m_fCurrent; }

	static bool IsNumberFormat( const CStdString &sFormat );

private:
	float m_fApproachSeconds = 0.2f;
	CStdString m_sFormat = "%9.0f";
	float m_fCurrent = 0, m_fTarget = 0, m_fSpeed = 0;
};

#endif
