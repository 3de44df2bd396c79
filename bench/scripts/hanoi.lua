-- The towers of Hanoi with 17 disks, moved by a recursive procedure that
-- keeps the pegs as stacks and checks every move.
local peg = {} -- three stacks of 20
local height = {}
local moves, check, bad = 0, 0, 0
local solve
local function moveTower(n, src, dst, via)
  if n > 0 then
    solve(n - 1, src, via, dst)
    height[src] = height[src] - 1
    local disk = peg[src * 20 + height[src]]
    if height[dst] > 0 and peg[dst * 20 + height[dst] - 1] < disk then bad = bad + 1 end
    peg[dst * 20 + height[dst]] = disk
    height[dst] = height[dst] + 1
    moves = moves + 1
    check = (check * 3 + disk * 7 + src * 3 + dst) % 1000003
    solve(n - 1, via, dst, src)
  end
end
solve = function(n, src, dst, via) moveTower(n, src, dst, via) end
for k = 0, 16 do peg[k] = 17 - k end
height[0], height[1], height[2] = 17, 0, 0
solve(17, 0, 2, 1)
return (moves * 1000003 + check) * 10 + bad + height[2] - 17
