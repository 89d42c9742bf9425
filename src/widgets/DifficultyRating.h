#ifndef DIFFICULTY_RATING_H
#define DIFFICULTY_RATING_H

// A row of up to ten icons, the first n opaque: a chart's meter at a glance.
// Orientation 0 runs left to right; any other centres the lit icons.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/Sprite.h"
#include <memory>
#include <vector>

class DifficultyRating: public ActorFrame
{
public:
	DifficultyRating();
	~DifficultyRating() override;
	void DrawPrimitives() override;
	void Update( float fDeltaTime ) override;

	void SetLitCount( int iLit );
	void SetOrientation( int iOrientation );
	// The spacing metric's value, as the owner reads it.
	void SetOrientation( int iOrientation, float fSpacing );

	int GetNumIcons() const { return (int) m_apIcons.size(); }
	const Sprite &GetIcon( int i ) const { return *m_apIcons[i]; }

private:
	int m_iMaxElements = 10;
	int m_iLit = 0;
	std::vector<std::unique_ptr<Sprite>> m_apIcons;
};

#endif
