#ifndef DIFFICULTY_ICON_H
#define DIFFICULTY_ICON_H

// A difficulty as one frame of a 6-frame (one per difficulty) or 12-frame
// (one per difficulty and player) graphic. Blank, it draws nothing: no
// chart, or a graphic with another frame count (a "_blank" one hides on
// purpose).

#include "core/global.h"
#include "actors/Sprite.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/PlayerNumber.h"

class Steps;
class Trail;

class DifficultyIcon: public Sprite
{
public:
	Actor *Copy() const override { return new DifficultyIcon( *this ); }
	bool EarlyAbortDraw() const override;
	virtual bool Load( const CStdString &sPath );
	void LoadFromNode( const CStdString &sDir, const XmlNode *pNode ) override;

	void ShowDifficulty( PlayerNumber pn, Difficulty dc );
	void SetFromSteps( PlayerNumber pn, const Steps *pSteps );
	void SetFromTrail( PlayerNumber pn, const Trail *pTrail );
	bool IsBlank() const { return m_bBlank; }

private:
	using Sprite::Load;
	bool m_bBlank = false;
};

#endif
